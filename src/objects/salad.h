#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Kills a "quenvella" and slims a "fat" creature down to a "quenvik".
class Salad : public PowerUp {
public:
    Salad(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
