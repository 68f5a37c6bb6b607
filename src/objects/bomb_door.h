#pragma once

#include <cstdint>

#include "objects/box.h"

// Destructible ground: a ground block with its own fill image that a bomb's
// blast or a switch removes whole. Creatures and blasts meet it with a box of
// the size given, while its polygon is drawn and collides as ground of the
// enlarged size.
class BombDoor : public Box {
public:
    BombDoor(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool left, bool top, bool right,
             bool bottom, bool buildPolygon);

    void step() override;
    void draw() override;
    // Removes the block, whatever the value.
    void trigger(std::int32_t value) override;
    void onCollision(Quenvik* creature) override;
    // A ground polygon at (x, y) of exactly the size given, stored in polygon;
    // an entity stored there before stays in the scene. Nothing calls it.
    virtual void buildPolygon(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool left,
                              bool top, bool right, bool bottom);
};
