/*
 * Runs a bomb from pick-up to blast. A touch hands it to the creature and starts the fuse, draw
 * shows the warning, and step calls explode once the fuse has expired; a switch calls explode
 * directly. The blast swaps the bomb's own shape for a larger square and tests the level's objects
 * and creatures against it.
 */
#include "objects/bomb.h"

#include <chrono>
#include <memory>

#include <vexl/controller.h>

#include "collision/collision_box.h"
#include "config/config.h"
#include "game/game.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "math/saturating.h"

namespace {

constexpr std::int32_t explosionSound = 39;
constexpr double defaultFuse = 5.0;

} // namespace

Bomb::Bomb(Map* level) : SpineEntity("bomb", "", 1, 0, 0, 32, 32, 1.0, 50.0), map(level) {
    taken = false;
    carrier = nullptr;
    fuse = Timer();
    if (Game::exists() && Game::instance().config) {
        // Points at the configuration's value instead of copying it, so a changed setting counts
        // at the next explosion. The configuration must outlive the bomb.
        vibration = &Game::instance().config->vibration_enabled;
    }
    solid = false;
    setSize(80, 80);
    setPosition(0, 0);
    shape->offset = Vector2d(0, -8);
    fuse.setDuration(defaultFuse);
    radius = 160;
    exploded = false;
    warningShown = false;
    kind = "bomb";
}

void Bomb::onCollision(Quenvik* creature) {
    // pickUp comes last because it changes state; it refuses a creature that already carries
    // something, and the fuse then stays as it was.
    if (taken || exploded || !pickUp(creature)) {
        return;
    }
    // A running fuse burns on; one of no duration is never lit by a pick-up.
    if (fuse.getRemaining() > 0.0) {
        fuse.start();
    }
}

void Bomb::step() {
    if (!exploded && fuse.isRunning() && fuse.expired()) {
        explode();
    }
}

void Bomb::draw() {
    // warningShown keeps the looping animation from being requested again at each draw.
    if (exploded || !fuse.isRunning() || warningShown) {
        return;
    }
    playAnimation("pre_explode", true);
    warningShown = true;
}

void Bomb::trigger(std::int32_t /*value*/) {
    explode();
}

void Bomb::rumble() const {
    if (vibration == nullptr || !*vibration) {
        return;
    }
    for (const auto& controller : vexl::getConnectedControllers()) {
        controller->rumble(0.7f, std::chrono::milliseconds(500));
    }
}

void Bomb::explode() {
    rumble();
    if (map) {
        map->camera.shake(5.0, 0.5);
        if (map->sounds) {
            map->sounds->playSound(explosionSound, 1);
        }
        if (map->statistics) {
            map->statistics->bombs_exploded = saturatingAdd(map->statistics->bombs_exploded, 1);
        }
    }
    // From here on step, draw and onCollision ignore this bomb, even if the loop below meets it in
    // the level's list and starts its fuse again.
    exploded = true;

    // Not centred on the bomb: the square reaches further right and down.
    const auto bx = static_cast<std::int32_t>(x);
    const auto by = static_cast<std::int32_t>(y);
    const std::int32_t half = radius / 2;
    // For a bomb at (400, 300) with radius 160, half is 80 and the square runs from (320, 220) to
    // (640, 540). As the bomb's own shape, it serves the collidesWith tests below.
    setBody(std::make_unique<CollisionBox>(bx - half, by - half, 2 * radius, 2 * radius, Vector2d()));

    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y, 50.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("explosion"));
    zr_EntityManager::instance->getRoot()->addChild(zr_EntityFactory::instance->create("zr_particle", properties));

    if (map) {
        for (Entity* object : map->entities) {
            if (object->destructible && object->collidesWith(*this)) {
                // Only flagged, so the list being walked does not change here; the level deletes
                // the object later.
                object->removeFlag = true;
            }
            if (object->kind == "bomb" && object->collidesWith(*this)) {
                if (auto* other = dynamic_cast<Bomb*>(object)) {
                    // The neighbour's fuse is lit and explode is not called, so a chain of bombs
                    // goes off through their own steps and does not recurse.
                    other->fuse.start();
                }
            }
        }
        for (Quenvik* creature : map->creatures) {
            if (creature->collidesWith(*this)) {
                creature->die();
            }
        }
    }
    removeFlag = true;
    // Takes the skeleton away at once, while the bomb object itself waits for the level to delete
    // it.
    releaseSkeleton();
}
