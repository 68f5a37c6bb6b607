#pragma once

#include <cstdint>

#include "objects/area.h"

// Brakes a creature: an impulse against its horizontal motion at every touch.
class GreenSlime : public Area {
public:
    GreenSlime(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    GreenSlime(std::int32_t x, std::int32_t y);

    void onCollision(Quenvik* creature) override;
};
