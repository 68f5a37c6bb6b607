#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Turns a "quenvella" into a "quenvik" and any other creature into a "quenvella".
class SexUp : public PowerUp {
public:
    SexUp(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
