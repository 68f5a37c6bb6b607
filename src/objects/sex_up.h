#pragma once

#include <cstdint>

#include "objects/power_up.h"

// Turns a "quenvella" into a "quenvik" and any other creature into a "quenvella".
// No kind file makes a "quenvella": the kind stored under that key has default
// values and is named "quenvik", so a second sex-up converts to it again.
class SexUp : public PowerUp {
public:
    SexUp(std::int32_t x, std::int32_t y);
    void onCollision(Quenvik* creature) override;
};
