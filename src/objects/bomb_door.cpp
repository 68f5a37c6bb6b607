/*
 * Makes a ground block that vanishes whole when triggered: the Box constructor builds the polygon,
 * the constructor here then swaps in its own collision box, and trigger does no more than raise
 * removeFlag.
 */
#include "objects/bomb_door.h"

#include <memory>

#include "collision/collision_box.h"

namespace {

const char* const destructibleFill = "ground_destructible.png";

} // namespace

BombDoor::BombDoor(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, bool left, bool top, bool right,
                   bool bottom, bool withPolygon)
    : Box(px, py, w, h, left, top, right, bottom, withPolygon, destructibleFill) {
    destructible = true;
    // Replaces the body the Box constructor has just set, whose sides went through tileSize: a w
    // of 100 would give 132 there and stays 100 here.
    setBody(std::make_unique<CollisionBox>(px, py + 2, w, h, Vector2d()));
}

void BombDoor::step() {}

void BombDoor::draw() {}

void BombDoor::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}

void BombDoor::onCollision(Quenvik* /*creature*/) {}

void BombDoor::buildPolygon(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, bool left, bool top,
                            bool right, bool bottom) {
    attachPolygon(px, py, w, h, left, top, right, bottom);
}
