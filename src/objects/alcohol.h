#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Turns a "quenvik" into an "inverted".
class Alcohol : public PowerUp {
public:
    Alcohol(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
