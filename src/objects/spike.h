#pragma once

#include <cstdint>

#include "object/spine_entity.h"

class Quenvik;

// A row of spikes that kills creatures whose kind does not resist spikes. The
// deadly stretch leaves 40 units harmless at either end of the row.
class Spike : public SpineEntity {
public:
    // A row of the width at map position (x, y); its 30 high kill box lies
    // from (x + 40, y + 100), width - 80 wide.
    Spike(std::int32_t x, std::int32_t y, std::int32_t width);

    // Nothing: the spikes never move.
    void step() override;
    void draw() override;
    // Removes the row, whatever the value.
    void trigger(std::int32_t value) override;
    // Kills the creature unless its kind resists spikes.
    void onCollision(Quenvik* creature) override;

    // The row's width in level units.
    std::int32_t rowWidth = 0;
};
