/*
 * Runs the particle module: it owns the effects library and the manager, and holds unowned
 * pointers to the registered components. createEffect copies an effect out of the library, and
 * addEffect hands that copy to the manager, which advances and draws it. In update, the view and
 * the components' placements reach the manager's effects before it advances them. Drawing is a
 * separate call per layer.
 */
#include "zr_particle/zr_particle.h"

#include "zr_particle/marmalade_effects_library.h"
#include "zr_particle/marmalade_particle_manager.h"
#include "zr_particle/zr_particle_component.h"

#include "zr_camera/zr_camera.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_log/zr_log.h"

#include <zrfx/effect.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace {
constexpr const char* settingsGroup = "zr_particle";
constexpr int layers = 4;
} // namespace

zr_Particle::zr_Particle() {
    zr_Persistence& settings = *zr_Persistence::instance;
    // The group must be in memory before the reads below, since loadValue gives the default for a
    // group that is not loaded. A failed load therefore needs no check: every setting falls back
    // to its default.
    settings.loadGroup(settingsGroup);
    // Updates and curve samples a second; each sample is a table entry of every curve.
    const double updateFrequency = settings.loadValue(settingsGroup, "update_frequency", 60.0, 1.0, 1000.0);
    const double lookupFrequency = settings.loadValue(settingsGroup, "lookup_frequency", 30.0, 1.0, 1000.0);
    // The pool is allocated whole at start: 100,000 particles take some megabytes.
    const std::int32_t maxParticles =
        settings.loadValue(settingsGroup, "max_particles", std::int32_t{5000}, std::int32_t{0}, std::int32_t{100000});
    const double amountScale = settings.loadValue(settingsGroup, "global_amount_scale", 1.0, 0.0, 100.0);
    settings.freeGroup(settingsGroup);

    library = std::make_unique<MarmaladeEffectsLibrary>();
    library->setUpdateFrequency(static_cast<float>(updateFrequency));
    library->setLookupFrequency(static_cast<float>(lookupFrequency));
    if (!library->load(libraryFile, true)) {
        // The game plays on without particles; every effect it asks for then fails by name.
        std::cerr << "Couldn't load " << libraryFile << ": " << library->lastError() << std::endl;
        ZR_LOG(4, "ZR_PARTICLE", "Couldn't load %s: %s", libraryFile, library->lastError().c_str());
    }
    // Made even when the library did not load, because update and draw use the manager without a
    // null check.
    manager = std::make_unique<MarmaladeParticleManager>(maxParticles, layers);
    manager->setGlobalAmountScale(static_cast<float>(amountScale));
}

zr_Particle::~zr_Particle() {
    // Only the pointers are dropped; the components are not deleted here.
    components.clear();
    // Live effects refer to the library's shapes: the manager goes first.
    manager.reset();
    library.reset();
}

void zr_Particle::update() {
    // Without a renderer the manager keeps the screen size and origin it was last given, and the
    // effects still advance.
    if (zr_Render* render = zr_Render::instance) {
        // The canvas size as the renderer's sink (the framework, when drawing) gives it.
        const zr_Vector2 screen = render->getSink().screenSize();
        manager->setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        const zr_Vector2 camera = zr_Camera::instance != nullptr ? zr_Camera::instance->getPosition() : zr_Vector2{};
        // The origin is the camera position negated, with the inverse of the horizontal zoom: a
        // camera at (100, 40) and a zoom of 2 give (-100, -40, 0.5).
        manager->setOrigin(-camera.x, -camera.y, 1.0f / render->zoom.x);
    }
    for (zr_ParticleComponent* component : components) {
        const std::shared_ptr<zrfx::Effect>& effect = component->effect();
        if (!effect || component->effectOver()) {
            continue;
        }
        const zr_Vector2 position = component->effectPosition();
        const zr_Vector2 scale = component->effectScale();
        effect->setPosition(position.x, position.y);
        effect->setScaleX(scale.x);
        effect->setScaleY(scale.y);
    }
    manager->update();
}

void zr_Particle::draw(int layer) {
    // Sprites batched so far must go out before the particles are drawn, or they would land on top
    // of them.
    if (zr_Render::instance != nullptr) {
        zr_Render::instance->flush(1.0f, 1.0f);
    }
    manager->drawParticles(layer, 1.0f);
    manager->flushSprites();
}

std::shared_ptr<zrfx::Effect> zr_Particle::createEffect(const std::string& name) {
    const zrfx::Effect* source = library->getEffect(name);
    if (source == nullptr) {
        // insert reports true only for a name not yet in the set, so an effect asked for again and
        // again is reported once in the module's lifetime.
        if (reportedMissing.insert(name).second) {
            std::cerr << "Effect '" << name << "' could not be found." << std::endl;
            ZR_LOG(4, "ZR_PARTICLE", "Effect '%s' could not be found.", name.c_str());
        }
        return nullptr;
    }
    auto effect = std::make_shared<zrfx::Effect>(*source, *manager);
    effect->setPosition(0.0f, 0.0f);
    return effect;
}

void zr_Particle::addEffect(const std::shared_ptr<zrfx::Effect>& effect) {
    manager->addEffect(effect);
}

void zr_Particle::addComponent(zr_ParticleComponent* component) {
    components.push_back(component);
}

void zr_Particle::removeComponent(zr_ParticleComponent* component) {
    // An id that is not registered changes nothing. Adding or erasing can invalidate the iterators
    // of the loop in update, so neither may happen while that loop runs.
    const auto found = std::find_if(components.begin(), components.end(), [&](const zr_ParticleComponent* c) {
        return c->id == component->id;
    });
    if (found != components.end()) {
        components.erase(found);
    }
}
