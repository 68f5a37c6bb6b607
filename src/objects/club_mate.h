#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Raises the jump height of the creature's kind by 10, for every creature of
// that kind and for as long as the kinds are not loaded again.
class ClubMate : public PowerUp {
public:
    ClubMate(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
