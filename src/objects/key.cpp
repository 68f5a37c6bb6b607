/*
 * Sets up a carryable key and hands each touching creature to the inherited pickUp; locks compare
 * the colour kept here with their own.
 */
#include "objects/key.h"

#include "collision/collision_body.h"

Key::Key(std::int32_t px, std::int32_t py, std::int32_t keyColour)
    : SpineEntity("key", "", 1, 0, 0, 32, 32, 1.0, 41.0) {
    taken = false;
    carrier = nullptr;
    colour = keyColour;
    solid = false;
    setSize(30, 80);
    setPosition(px, py + 50);
    shape->offset = Vector2d(0, -25);
    kind = "key";
}

void Key::step() {}

void Key::draw() {}

void Key::trigger(std::int32_t value) {
    colour = value % 5;
}

void Key::onCollision(Quenvik* creature) {
    pickUp(creature);
}

