/*
 * Bases its tests on distance from the centre, which is also the reported position, where a box
 * reports its corner.
 */
#include "collision/collision_circle.h"

CollisionCircle::CollisionCircle(double radius_) : CollisionBody(circleType), radius(radius_) {}

void CollisionCircle::setPosition(double x, double y) {
    centre.set(x, y);
}

Vector2d CollisionCircle::getSize() const {
    // Callers take x as the radius, in the circle test below and in circleMeetsBox.
    return Vector2d(radius);
}

void CollisionCircle::setSize(double w, double /*h*/) {
    radius = w;
}

bool CollisionCircle::intersects(const CollisionBody& other) const {
    switch (other.getShapeType()) {
    case circleType:
        // Strict, so touching circles do not meet: radii 5 and 5 at distance 10 give false, at 9.9
        // true.
        return (other.getPosition() - centre).length() < radius + other.getSize().x;
    case boxType:
        return circleMeetsBox(*this, other);
    default:
        return false;
    }
}

bool CollisionCircle::contains(double x, double y) const {
    return (Vector2d(x, y) - centre).length() < radius;
}

Vector2d CollisionCircle::getPosition() const {
    return centre;
}

std::int32_t CollisionCircle::getX() const {
    return truncateToInt(centre.x);
}

std::int32_t CollisionCircle::getY() const {
    return truncateToInt(centre.y);
}
