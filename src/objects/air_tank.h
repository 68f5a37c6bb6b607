#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Turns a "quenvik" into a "diver".
class AirTank : public PowerUp {
public:
    AirTank(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
