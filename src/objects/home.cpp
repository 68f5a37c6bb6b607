/*
 * Runs a goal that takes in one matching creature and then closes. The constructor sets up the
 * rocket skeleton, a smaller touch box and a portal effect attached to the skeleton. On a touch,
 * onCollision checks that the home is open, that leader status fits and that accepts agrees, then
 * rescues the creature and shuts the portal down.
 */
#include "objects/home.h"

#include "collision/collision_body.h"
#include "quenvik/goal_type_kinds.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"

Home::Home(std::int32_t px, std::int32_t py, const std::string& type, bool portal)
    : SpineEntity(portal ? "leader_rocket" : "rocket", type, 1, 0, 0, 32, 64, 1.0, 50.0) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    solid = false;
    shape->offset = Vector2d(45, 60);
    setSize(348, 381);
    // Follows setSize so that the touch box keeps its own size: with the offset it spans 45 to 301
    // across and 60 to 380 down, inside the 348 x 381 picture.
    shape->setSize(256, 320);
    leaderPortal = portal;
    setPosition(px, py);
    playAnimation("on", true);
    // From here on kind holds the goal type that accepts compares, not the skeleton's name.
    kind = type;
    open = true;

    if (!engineEntity) {
        return;
    }
    zr_PropertyMap properties;
    properties["position"] = engineEntity->getProperty("position");
    properties["zr_particle.scale"] = zr_PropertyValue(zr_Vector2{5.0f, 5.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("portal"));
    properties["zr_particle.do_not_timeout"] = zr_PropertyValue(true);
    properties["zr_particle.position"] = zr_PropertyValue(zr_Vector3{0.0f, -150.0f, 0.0f});
    particle = zr_EntityFactory::instance->create("zr_particle", properties);
    particleId = particle->id;
    engineEntity->addChild(particle);
}

// Does not call SpineEntity::step, so the base class's step work is not done for a home.
void Home::step() {}

void Home::draw() {}

void Home::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

bool Home::matchesKind(const Quenvik& creature, const std::string& creatureKind, const std::string& goalKind) const {
    return kind == goalKind && creature.typeName() == creatureKind;
}

bool Home::accepts(const Quenvik& creature) const {
    if (kind == "all") {
        return true;
    }
    // A goal type may be paired with several creature kinds; one fitting pair is enough.
    for (const auto& [goalKind, creatureKind] : goalTypeKinds) {
        if (matchesKind(creature, creatureKind, goalKind)) {
            return true;
        }
    }
    return false;
}

void Home::onCollision(Quenvik* creature) {
    // The leader test works both ways: a leader is refused by an ordinary home, and other
    // creatures by a leader portal.
    if (!open || creature == nullptr || creature->leader != leaderPortal || !accepts(*creature)) {
        return;
    }
    // Passes the way from the creature's position to the home's centre: x = 100, width 348 and a
    // creature at 200 give 100 + 174 - 200 = 74.
    creature->rescue(x + width / 2 - creature->x, y + height / 2 - creature->y);
    playAnimation("on", false);
    playAnimation("off", false, {{"delay", zr_PropertyValue(0.5)}});
    if (particle) {
        deleteEngineEntity(particleId);
    }
    particle = nullptr;
    // Later touches now stop at the first test, so a home rescues once.
    open = false;
}

