#pragma once

#include <cstdint>

#include "objects/moving_enemy.h"

// A floating enemy (100 x 100) whose shape sits 40 units above its place.
class Shark : public MovingEnemy {
public:
    Shark(std::int32_t x, std::int32_t y, std::int32_t range);
};
