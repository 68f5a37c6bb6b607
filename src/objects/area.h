#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

// A rectangle that acts on every creature touching it (the accelerator, the
// slime and the no-jump area). Its active box is 64 narrower than the width
// given, starting at x; an area narrower than 64 gets a box of 64 - width.
class Area : public SpineEntity {
public:
    // Nothing: an area writes no tint into its skeleton.
    void step() override;
    void draw() override;
    // Removes the area, whatever the value.
    void trigger(std::int32_t value) override;

protected:
    // The skeleton of the kind at (x, y) with the entity width - 64 and the box above.
    Area(const std::string& kind, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // The fixed 32 x 32 area at (x, y) that no map builds.
    Area(const std::string& kind, std::int32_t x, std::int32_t y);
};
