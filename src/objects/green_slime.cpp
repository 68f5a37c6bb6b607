/*
 * Slows creatures inside an area by sending their engine entity an impulse opposite to their
 * horizontal velocity, without using itself up.
 */
#include "objects/green_slime.h"

#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

GreenSlime::GreenSlime(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h)
    : Area("greenslime", px, py, w, h) {}

GreenSlime::GreenSlime(std::int32_t px, std::int32_t py) : Area("greenslime", px, py) {}

void GreenSlime::onCollision(Quenvik* creature) {
    if (creature == nullptr || creature->engineEntity == nullptr) {
        return;
    }
    const double vx = creature->getVelocity().x;
    zr_Message message(ZR_MESSAGE_APPLY_IMPULSE, false);
    // Proportional to the speed: a vx of 300 gives -0.2, and a creature standing still gets 0.
    // Vertical motion is not affected.
    message.addArgument("impulse", zr_PropertyValue(zr_Vector2{static_cast<float>(-vx / 1500.0), 0.0f}));
    creature->engineEntity->sendMessage(message);
}
