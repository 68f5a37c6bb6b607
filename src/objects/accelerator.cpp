/*
 * Pushes a touching creature further in the horizontal direction it already moves, by changing its
 * velocity copy.
 */
#include "objects/accelerator.h"

#include "collision/collision_body.h"
#include "quenvik/quenvik.h"

Accelerator::Accelerator(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, double areaSpeed)
    : Area("accelerator", px, py, w, h), speed(areaSpeed) {}

Accelerator::Accelerator(std::int32_t px, std::int32_t py, double areaSpeed)
    : Area("accelerator", px, py), speed(areaSpeed) {
    setSize(32, 16);
    shape->offset = Vector2d(0, 16);
    setPosition(px, py);
}

void Accelerator::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    // Only the creature's copy changes: its steering reads it, its body does not.
    double& vx = creature->velocity.x;
    // With a speed of 2, a velocity of 3 becomes 5 and -3 becomes -5. Exactly 0 matches neither
    // branch, so a standing creature is not set moving.
    if (vx > 0.0) {
        vx += speed;
    } else if (vx < 0.0) {
        vx -= speed;
    }
}
