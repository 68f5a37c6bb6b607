/*
 * Adds a spring-like vertical force to the patrol of MovingEnemy.
 */
#include "objects/herp_derp.h"

#include <algorithm>

#include "zr_message/src/zr_messages.h"

HerpDerp::HerpDerp(std::int32_t px, std::int32_t py, std::int32_t patrol)
    : MovingEnemy("herpderp", "", px, py, patrol, true) {
    finishBuilding(200, 80, px, py + 50, "003");
}

void HerpDerp::step() {
    MovingEnemy::step();
    if (engineEntity) {
        // With y downward, 30 below the start height gives -30, an upward push; 80 below is capped
        // at -50.
        const float hold = std::clamp(static_cast<float>(startY) - y, -50.0f, 50.0f);
        push(ZR_MESSAGE_APPLY_FORCE, 0.0f, hold);
    }
}
