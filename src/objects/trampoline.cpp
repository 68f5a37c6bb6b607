/*
 * Answers a touch with impulses computed from the creature's velocity, where positive y is
 * downwards and a negative impulse throws up. onCollision first filters out slow touches, then
 * picks a divisor and a cap by kind and speed, and hands the result to sendImpulse, which messages
 * the creature's engine entity.
 */
#include "objects/trampoline.h"

#include <algorithm>

#include "game/soundmanager.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

constexpr std::int32_t bounceSound = 46;

void sendImpulse(Quenvik& creature, double ix, double iy) {
    if (creature.engineEntity == nullptr) {
        return;
    }
    zr_Message message(ZR_MESSAGE_APPLY_IMPULSE, false);
    message.addArgument("impulse", zr_PropertyValue(zr_Vector2{static_cast<float>(ix), static_cast<float>(iy)}));
    creature.engineEntity->sendMessage(message);
}

} // namespace

Trampoline::Trampoline(std::int32_t px, std::int32_t py, double bounceSpeed)
    : SpineEntity("trampoline", "", 1, 0, 0, 44, 32, 1.0, 50.0) {
    kind = "trampoline";
    solid = false;
    setSize(60, 70);
    setPosition(px, py);
    speed = bounceSpeed;
    playAnimation("idle", true);
}

void Trampoline::step() {}

void Trampoline::draw() {}

void Trampoline::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

void Trampoline::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    creature->airborne = false;
    if (creature->leader && creature->sounds) {
        creature->sounds->playSound(bounceSound, 1);
    }
    const Vector2d v = creature->getVelocity();
    const std::string kindName = creature->typeName();
    const bool wheelie = kindName == "wheelie";
    // Kinds other than wheelie need a fall faster than 500; a wheelie passes from 0 upwards, so
    // one at rest still bounces.
    if (v.y <= 500.0 && !(wheelie && v.y >= 0.0)) {
        return;
    }
    if (wheelie && v.y < 5.0) {
        sendImpulse(*creature, 0.0, -5.0);
    }
    // At 1300 the push is -20 (1300 / 65); at 1600 it is about -21.9 (1600 / 73), reaching the cap
    // of -25 at 1825. A fat creature is capped at -12 from 876 on.
    double iy = 0.0;
    if (kindName == "fat") {
        iy = std::max(-v.y / 73.0, -12.0);
    } else if (v.y > 1500.0) {
        iy = std::max(-v.y / 73.0, -25.0);
    } else {
        iy = std::max(-v.y / 65.0, -25.0);
    }
    sendImpulse(*creature, -v.x / 200.0, iy);
    playAnimation("jump", false, {{"speed", zr_PropertyValue(3.0)}});
}
