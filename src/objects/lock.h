#pragma once

#include <cstdint>

#include "object/spine_entity.h"

class zr_Entity;

// A solid block with a colour index that stands in the creatures' way until a
// creature carrying a key of the same index touches it; then it opens for good.
class Lock : public SpineEntity {
public:
    // A 175 x 130 block at (x, y) whose creature box reaches from x - 20 to
    // x + 155, and a static 145 x 60 physics body 40 below its top.
    Lock(std::int32_t x, std::int32_t y, std::int32_t colour);
    // Hands the physics body to the scene tree for deletion.
    ~Lock() override;

    // Nothing: a lock writes no tint into its skeleton.
    void step() override;
    void draw() override;
    // The colour index becomes value % 5 (truncated: negative values stay negative).
    void trigger(std::int32_t value) override;
    void onCollision(Quenvik* creature) override;
    // The box test; a creature carrying a key of the lock's index opens the
    // lock instead (sound 42, remove flag) and is not touched.
    bool collidesWith(const Collidable& other) const override;

    // The "zr_collision" entity under the scene root; null once released.
    zr_Entity* body = nullptr;
    std::int32_t colour = 0;

private:
    void buildBody();
    // Plays the lock's sound through the creature's sound manager and sets the remove flag.
    void open(const Quenvik& creature);
};
