/*
 * Wraps a Rect and picks the intersection test by the other shape's type: a box is rebuilt as a
 * Rect from its position and size, a circle goes to the shared sampled test.
 */
#include "collision/collision_box.h"

CollisionBox::CollisionBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Vector2d offset_)
    : CollisionBody(boxType), rect(x, y, w, h) {
    offset = offset_;
}

void CollisionBox::setPosition(double x, double y) {
    // With offset (4, 8), position (100, 50) puts the corner at (104, 58). getPosition returns
    // that corner, so passing it back in adds the offset again.
    rect.setPosition(x + offset.x, y + offset.y);
}

Vector2d CollisionBox::getSize() const {
    return rect.getSize();
}

void CollisionBox::setSize(double w, double h) {
    rect.setSize(truncateToInt(w), truncateToInt(h));
}

bool CollisionBox::intersects(const CollisionBody& other) const {
    switch (other.getShapeType()) {
    case boxType: {
        const Vector2d p = other.getPosition();
        const Vector2d size = other.getSize();
        return rect.overlaps(Rect(p.x, p.y, truncateToInt(size.x), truncateToInt(size.y)));
    }
    case circleType:
        // The circle must come first, because circleMeetsBox reads the first argument's width as a
        // radius.
        return circleMeetsBox(other, *this);
    default:
        return false;
    }
}

bool CollisionBox::contains(double x, double y) const {
    return rect.contains(x, y);
}

Vector2d CollisionBox::getPosition() const {
    return rect.getPosition();
}

std::int32_t CollisionBox::getX() const {
    return truncateToInt(rect.getX());
}

std::int32_t CollisionBox::getY() const {
    return truncateToInt(rect.getY());
}
