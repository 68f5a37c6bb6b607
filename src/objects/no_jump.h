#pragma once

#include <cstdint>

#include "objects/area.h"

// Keeps a touching creature from jumping: it sets the creature's no-jump flag,
// which the creature clears after its own input pass.
class NoJump : public Area {
public:
    NoJump(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    NoJump(std::int32_t x, std::int32_t y);

    void onCollision(Quenvik* creature) override;
};
