/*
 * Runs a gate made of two engine entities, a skeleton that shows it and a collision body that
 * blocks. The trigger method flips the open flag, plays the sound and marks the change as pending;
 * step later turns that into an animation and a collision mask. The body leads and the skeleton
 * follows, because step copies the body's position into the door.
 */
#include "objects/door.h"

#include "game/game.h"
#include "game/soundmanager.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// Category of door and lock bodies.
constexpr std::uint32_t doorCategory = 0x1000;
// An open body meets nothing; a closed one everything.
constexpr std::uint32_t openMask = 0;
constexpr std::uint32_t closedMask = 0xffffff;
constexpr std::int32_t switchSound = 45;

} // namespace

Door::Door(std::int32_t px, std::int32_t py) : SpineEntity("door", "", 1, 0, 0, 32, 85, 1.0, 50.0) {
    kind = "door";
    solid = true;
    setSize(79, 213);
    setPosition(px, py);
    pending = false;
    open = false;
    // Comes after setPosition, because the body is placed from x and y.
    buildBody();
    playAnimation("close", true);
    // Makes the first step send closedMask, which replaces the 0xffff mask the body was built
    // with.
    pending = true;
}

Door::~Door() {
    if (body) {
        deleteEngineEntity(bodyId);
    }
    body = nullptr;
}

void Door::buildBody() {
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y, 60.0f});
    // Corners relative to the door's position: x from 10 to 60 and y from 10 to 190, leaving a
    // margin inside the 79 x 213 picture.
    properties["vertices"] = zr_PropertyValue(zr_Vector2List{{10, 10}, {10, 190}, {60, 190}, {60, 10}});
    properties["b2body_type"] = zr_PropertyValue(std::int32_t{1});
    properties["collision_mask"] = zr_PropertyValue(std::uint32_t{0xffff});
    properties["collision_category"] = zr_PropertyValue(doorCategory);
    body = zr_EntityFactory::instance->create("zr_collision", properties);
    bodyId = body->id;
    zr_EntityManager::instance->getRoot()->addChild(body);
}

void Door::trigger(std::int32_t /*value*/) {
    // Two flips before a step cancel out in open but not in pending: a closed door sounds twice,
    // then replays "close" and gets closedMask again.
    open = !open;
    // Heard at every flip, not only when a second one comes before the step shows the first.
    if (Game::exists() && Game::instance().soundmanager) {
        Game::instance().soundmanager->playSound(switchSound, 1);
    }
    pending = true;
}

void Door::step() {
    SpineEntity::step();
    if (body) {
        // Read back at each step, so a door moved by setPosition alone would return to its body.
        const zr_Vector3 at = body->getProperty("position").getValue<zr_Vector3>();
        setPosition(at.x, at.y);
    }
    if (!pending) {
        return;
    }
    playAnimation(open ? "open" : "close", true);
    if (body) {
        body->sendMessage(zr_Message(ZR_MESSAGE_SET_COLLISION_MASK, false)
                              .addArgument("data", zr_PropertyValue(open ? openMask : closedMask)));
    }
    pending = false;
}

void Door::draw() {}

void Door::onCollision(Quenvik* /*creature*/) {}
