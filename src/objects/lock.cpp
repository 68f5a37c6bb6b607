/*
 * Blocks creatures with a collision box and a separate static physics body until the right key
 * arrives. The touch test does the opening: collidesWith runs the box test, looks at what the
 * creature carries and, on a matching colour, calls open and reports no touch. Opening only sets
 * the remove flag; the physics body stays until the destructor sends it a delete message.
 */
#include "objects/lock.h"

#include <vector>

#include "collision/collision_body.h"
#include "game/soundmanager.h"
#include "objects/key.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

constexpr std::int32_t openSound = 42;

} // namespace

Lock::Lock(std::int32_t px, std::int32_t py, std::int32_t lockColour)
    : SpineEntity("lock", "", 1, 0, 0, 32, 32, 1.0, 50.0) {
    kind = "lock";
    setSize(175, 130);
    shape->offset = Vector2d(-20, 0);
    setPosition(px, py);
    colour = lockColour;
    // Reads x and y for the body's place, so it has to follow setPosition.
    buildBody();
}

Lock::~Lock() {
    if (body) {
        body->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        body = nullptr;
    }
}

void Lock::buildBody() {
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y, 60.0f});
    properties["vertices"] = zr_PropertyValue(std::vector<zr_Vector2>{{0.0f, 40.0f}, {0.0f, 100.0f},
                                                                      {145.0f, 100.0f}, {145.0f, 40.0f}});
    properties["b2body_type"] = zr_PropertyValue(std::int32_t{0});
    properties["collision_mask"] = zr_PropertyValue(std::uint32_t{0xffff});
    // This bit lies within the mask 0x9000 of the moving enemies, so their bodies run into locks.
    properties["collision_category"] = zr_PropertyValue(std::uint32_t{0x1000});
    properties["zr_collision.touch_friction"] = zr_PropertyValue(0.3);
    body = zr_EntityFactory::instance->create("zr_collision", properties);
    zr_EntityManager::instance->getRoot()->addChild(body);
}

void Lock::step() {}

void Lock::draw() {}

void Lock::trigger(std::int32_t value) {
    // The constructor keeps its colour unreduced, but this does not: 7 becomes 2 and -7 becomes
    // -2.
    colour = value % 5;
}

void Lock::onCollision(Quenvik* /*creature*/) {}

bool Lock::collidesWith(const Collidable& other) const {
    if (!Collidable::collidesWith(other)) {
        return false;
    }
    // The level asks locks only about creatures; anything else just touches.
    const auto* creature = dynamic_cast<const Quenvik*>(&other);
    if (creature == nullptr) {
        return true;
    }
    const Collectable* item = creature->getCarried();
    const auto* key = dynamic_cast<const Key*>(item);
    // The null test comes first because the item's kind is read next; empty hands, another item or
    // another colour leave the lock a plain obstacle.
    if (item == nullptr || item->kind != "key" || key == nullptr || key->colour != colour) {
        return true;
    }
    // The level opens locks through its touch test, which is const for every other object.
    const_cast<Lock*>(this)->open(*creature);
    return false;
}

void Lock::open(const Quenvik& creature) {
    if (creature.sounds) {
        creature.sounds->playSound(openSound, 1);
    }
    removeFlag = true;
}
