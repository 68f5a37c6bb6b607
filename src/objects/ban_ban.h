#pragma once

#include <cstdint>

#include "objects/moving_enemy.h"

// A walking enemy (140 x 90) that falls where it finds no ground.
class BanBan : public MovingEnemy {
public:
    BanBan(std::int32_t x, std::int32_t y, std::int32_t range);
};
