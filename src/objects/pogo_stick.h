#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Turns any creature but a "pogo" into a "pogo".
class PogoStick : public PowerUp {
public:
    PogoStick(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
