#pragma once

#include <cstdint>

#include "objects/area.h"

// Speeds a creature up as its own steering sees it: its velocity copy gains
// `speed` in the direction it moves, at every touch.
class Accelerator : public Area {
public:
    Accelerator(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, double speed);
    // A 32 x 16 area 16 below (x, y).
    Accelerator(std::int32_t x, std::int32_t y, double speed);

    void onCollision(Quenvik* creature) override;

    double speed = 0.0;
};
