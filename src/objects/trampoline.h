#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

// Throws back a creature that falls onto it: the faster the fall, the stronger
// the push up (capped lower for the "fat" kind), and the creature's horizontal
// motion is partly reversed. A slow "wheelie" gets a small kick as well.
class Trampoline : public SpineEntity {
public:
    // A 60 x 70 trampoline at (x, y); its skeleton idles in a loop.
    Trampoline(std::int32_t x, std::int32_t y, double speed);

    void step() override;
    void draw() override;
    // Removes the trampoline, whatever the value.
    void trigger(std::int32_t value) override;
    // The bounce, from the creature's velocity as its step last read it.
    void onCollision(Quenvik* creature) override;

    // Kept from the map; nothing depends on it.
    double speed = 0.0;
};
