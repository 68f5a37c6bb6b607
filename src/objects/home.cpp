#include "objects/home.h"

#include "collision/collision_body.h"
#include "quenvik/goal_type_kinds.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"

Home::Home(std::int32_t px, std::int32_t py, const std::string& type, bool portal)
    : SpineEntity(portal ? "leader_rocket" : "rocket", type, 1, 0, 0, 32, 64, 1.0, 50.0) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    solid = false;
    shape->offset = Vector2d(45, 60);
    setSize(348, 381);
    shape->setSize(256, 320);
    leaderPortal = portal;
    setPosition(px, py);
    playAnimation("on", true, nullptr);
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
    for (const auto& [goalKind, creatureKind] : goalTypeKinds) {
        if (matchesKind(creature, creatureKind, goalKind)) {
            return true;
        }
    }
    return false;
}

void Home::onCollision(Quenvik* creature) {
    if (!open || creature == nullptr || creature->leader != leaderPortal || !accepts(*creature)) {
        return;
    }
    creature->rescue(x + width / 2 - creature->x, y + height / 2 - creature->y);
    playAnimation("on", false, nullptr);
    const double delay = 0.5;
    playAnimation("off", false, &delay);
    if (particle && zr_Messenger::instance) {
        zr_Messenger::instance->send(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false), particleId);
    }
    particle = nullptr;
    open = false;
}

void Home::playAnimation(const std::string& name, bool loop, const double* delay) {
    if (!engineEntity) {
        return;
    }
    zr_Message message(ZR_MESSAGE_PLAY_ANIMATION, false);
    message.addArgument("name", zr_PropertyValue(name));
    message.addArgument("loop", zr_PropertyValue(loop));
    if (delay) {
        message.addArgument("delay", zr_PropertyValue(*delay));
    }
    engineEntity->sendMessage(message);
}
