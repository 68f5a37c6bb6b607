#pragma once

#include <cstdint>

#include "object/collectable.h"

// A carried item with a colour index: whoever carries it opens every lock of
// the same index. It is never used up.
class Key : public Collectable {
public:
    // A 30 x 80 key lying 50 below (x, y). Its box covers that area until a
    // carrier first moves it; from then on it sits 25 above the key.
    Key(std::int32_t x, std::int32_t y, std::int32_t colour);

    // Nothing: a key writes no tint into its skeleton.
    void step() override;
    void draw() override;
    // The colour index becomes value % 5 (truncated: negative values stay negative).
    void trigger(std::int32_t value) override;
    // The first creature that touches a free key and carries nothing takes it.
    void onCollision(Quenvik* creature) override;

    std::int32_t colour = 0;
};
