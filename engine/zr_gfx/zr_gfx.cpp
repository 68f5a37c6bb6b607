/*
 * Keeps the registered components in one list sorted by depth and draws a frame by walking it once
 * with a single cursor. draw lets each band consume components until its depth test fails, and
 * places flushes, particle layers, layer callbacks, physics debug and the UI between the bands.
 * The walk relies on the order that addComponent sets at registration; a later change of position
 * does not move the entry. The particle, collision and UI modules are optional, and their instance
 * pointers are looked up again in every frame.
 */
#include "zr_gfx/zr_gfx.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_rocket/zr_rocket.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_entity/src/zr_gfx_component.h"
#include "zr_log/zr_assert.h"
#include "zr_particle/zr_particle.h"

#include "vexl/opengl.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
const char* const group = "zr_gfx";
const char* const tag = "ZR_GFX";

void trace(const std::string& step) {
    if (zr_GFXManager::frameTrace) {
        zr_GFXManager::frameTrace(step);
    }
}

// A depth that is no number would compare false with every other and stop
// the band walk at it: such a component is drawn at depth 0.
float depthOf(zr_GfxComponent* comp) {
    const float z = comp->position().z;
    return std::isfinite(z) ? z : 0.0f;
}
} // namespace

zr_GFXManager::zr_GFXManager() : renderer(zr_Render::instance) {
    // Dereferenced without a check, so zr_Persistence must exist before this manager is built.
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(group);
    debugDraw = settings.loadValue(group, "debug_draw", false);
    settings.freeGroup(group);
}

void zr_GFXManager::addComponent(zr_GfxComponent* comp) {
    ZR_ASSERT(tag, comp != nullptr, "Component can not be null");
    // ZR_ASSERT only prints and carries on, so null has to be turned away separately.
    if (!comp) {
        return;
    }
    const float z = depthOf(comp);
    // With depths 80, 50, 50, 10 in the list, a new 50 stops at the 10 and lands behind both equal
    // entries.
    const auto place = std::find_if(components.begin(), components.end(),
                                    [z](zr_GfxComponent* entry) { return depthOf(entry) < z; });
    components.insert(place, comp);
}

void zr_GFXManager::removeComponent(zr_GfxComponent* comp) {
    if (!comp) {
        return;
    }
    // Matching reads the id, so comp must still be alive here; depth plays no part, so a component
    // that has moved since registration is found too.
    const auto entry = std::find_if(components.begin(), components.end(),
                                    [comp](const zr_GfxComponent* other) { return other->id == comp->id; });
    if (entry != components.end()) {
        components.erase(entry);
    }
}

void zr_GFXManager::setLayerCallback(int index, LayerFunction function, void* user) {
    ZR_ASSERT(tag, index >= 0 && index < layerCount, "Layer callback index %d is not 0 to %d", index,
              layerCount - 1);
    if (index < 0 || index >= layerCount) {
        return;
    }
    // A null function empties the slot, since runLayerCallback then skips it.
    layerCallbacks[static_cast<std::size_t>(index)] = {function, user};
}

void zr_GFXManager::runLayerCallback(int index) {
    const LayerCallback& callback = layerCallbacks[static_cast<std::size_t>(index)];
    if (callback.function) {
        callback.function(this, callback.user);
    }
}

// Each particle layer starts with a (1, 1) flush, so that what was batched
// before lies below it; the particle module does it when there is one.
void zr_GFXManager::drawParticleLayer(int layer) {
    if (zr_Particle::instance) {
        trace("particles " + std::to_string(layer));
        zr_Particle::instance->draw(layer);
    } else {
        flush(1.0f, 1.0f);
    }
}

void zr_GFXManager::flush(float parallaxX, float parallaxY) {
    // The text is built only when a hook is set, which spares ordinary frames the formatting.
    if (frameTrace) {
        std::ostringstream step;
        step << "flush " << parallaxX << ' ' << parallaxY;
        frameTrace(step.str());
    }
    renderer->flush(parallaxX, parallaxY);
}

void zr_GFXManager::draw() {
    renderer->getSink().clear();
    auto cursor = components.begin();
    // The bands share this cursor, so each test needs only its lower bound: nearer bands start
    // where the last one stopped. Depths 80, 75, 25 and -1 are drawn one per band, because 75
    // fails the first test and 25 the second.
    const auto drawWhile = [&](auto inBand) {
        while (cursor != components.end() && inBand(depthOf(*cursor))) {
            drawComponent(*cursor);
            ++cursor;
        }
    };

    drawWhile([](float z) { return z > 75.0f; });
    flush(0.5f, 0.3f); // the far background
    drawParticleLayer(0);
    runLayerCallback(0);
    runLayerCallback(1);
    drawWhile([](float z) { return z > 25.0f; });
    if (zr_Collision::instance) {
        trace("physics debug");
        zr_Collision::instance->drawDebug();
    }
    drawParticleLayer(1);
    runLayerCallback(2);
    drawWhile([](float z) { return z >= 0.0f; });
    flush(1.4f, 1.4f); // the near foreground
    drawParticleLayer(2);
    runLayerCallback(3);
    if (zr_Rocket::instance) {
        trace("ui");
        zr_Rocket::instance->draw();
    }
    drawParticleLayer(3);
    // Negative depths come after the UI step and the last particle layer; only layer callback 4
    // still follows them.
    drawWhile([](float z) { return z < 0.0f; });
    runLayerCallback(4);
    flush(1.0f, 1.0f); // every frame ends with an empty batch
}

void zr_GFXManager::drawComponent(zr_GfxComponent* comp) {
    comp->draw(renderer);
    if (debugDraw) {
        const zr_Vector3 at = comp->position();
        renderer->drawDebugCross(at.x, at.y, at.z, 0xFF0000FFu);
    }
}

void zr_GFXManager::swapBuffers() {
    vexl::swapBuffers();
}

void zr_GFXManager::drawVertexLine(zr_GfxComponent* comp) {
    renderer->drawVertexLine(comp);
}
