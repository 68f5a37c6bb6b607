#pragma once

#include <cstdint>

#include "objects/moving_enemy.h"

// A floating enemy (200 x 80) held at the height it was placed at.
class HerpDerp : public MovingEnemy {
public:
    HerpDerp(std::int32_t x, std::int32_t y, std::int32_t range);

    // The patrol, then a vertical force towards the start height (at most 50 either way).
    void step() override;
};
