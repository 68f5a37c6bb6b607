#pragma once

#include <cstdint>

#include "object/spine_entity.h"

class Map;

// A doghouse that releases companions: the first creature that touches it gets
// `count` new followers of its own kind where it stands; then the house is
// empty until a switch gives it a new count.
class Spawner : public SpineEntity {
public:
    // A 100 x 100 house at (x, y) holding one creature, releasing into the
    // level given (not owned; none: nothing is released).
    Spawner(std::int32_t x, std::int32_t y, Map* level = nullptr);

    // Nothing: a spawner writes no tint into its skeleton.
    void step() override;
    void draw() override;
    // A value other than 0 becomes the count (a negative one empties the house).
    void trigger(std::int32_t value) override;
    // Sound 44 at every touch; releases the count, then holds none.
    void onCollision(Quenvik* creature) override;

    std::int32_t count = 1;
    // The level the spawner stands in (not owned).
    Map* map = nullptr;
};
