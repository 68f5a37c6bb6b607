#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Fattens a "quenvik" or "quenvella" into a "fat" creature (counted as a
// burger eaten, and pushed out of solid objects it now overlaps); a "fat"
// creature that eats another dies.
class Burger : public PowerUp {
public:
    Burger(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
