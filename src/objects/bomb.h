#pragma once

#include <cstdint>

#include "object/collectable.h"
#include "zr_util/timer.h"

class Map;

// A carried item with a fuse: the first creature that touches it picks it up
// and lights it; when the fuse has burnt down the bomb explodes, killing every
// creature in its blast square, removing destructible objects there and
// lighting the bombs there. A switch sets it off at once.
class Bomb : public Collectable {
public:
    // An unlit bomb at (0, 0) with radius 160 and a 5-second fuse, acting in
    // the level given (not owned; none: the explosion reaches no creature or
    // object and counts nowhere). The vibration switch is the game's, when a
    // game exists.
    explicit Bomb(Map* level = nullptr);

    // Explodes once the lit fuse has run out.
    void step() override;
    // Starts the looping "pre_explode" animation once the fuse burns.
    void draw() override;
    // Explodes at once, whatever the value.
    void trigger(std::int32_t value) override;
    // Picks the bomb up and lights its fuse (unless its duration is 0).
    void onCollision(Quenvik* creature) override;

    // Rumble, camera shake, sound, statistics, then the blast square
    // (2 * radius wide from (x - radius / 2, y - radius / 2)) kills, removes
    // and lights what it meets; the bomb removes itself.
    void explode();

    std::int32_t radius = 160;
    bool exploded = false;
    // The configuration's rumble switch (not owned), or null: no rumble.
    bool* vibration = nullptr;
    // Seconds on the engine clock, started by the pick-up or a blast.
    Timer fuse;
    bool warningShown = false;
    // The level the bomb lies in (not owned).
    Map* map = nullptr;

private:
    void rumble() const;
};
