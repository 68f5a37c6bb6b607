/*
 * Supplies the circle-against-box test and the bounded integer conversion that the box and circle
 * shapes share.
 */
#include "collision/collision_body.h"

#include <cmath>
#include <limits>

bool CollisionBody::circleMeetsBox(const CollisionBody& circle, const CollisionBody& box) {
    const Vector2d p = box.getPosition();
    const Vector2d size = box.getSize();
    const Vector2d c = circle.getPosition();
    // A circle reports its radius, not its diameter, as its size.
    const double r = circle.getSize().x;
    return circle.contains(p.x, p.y) || circle.contains(p.x + size.x, p.y) ||
           circle.contains(p.x, p.y + size.y) || circle.contains(p.x + size.x, p.y + size.y) ||
           box.contains(c.x - r, c.y) || box.contains(c.x, c.y - r) || box.contains(c.x + r, c.y) ||
           box.contains(c.x, c.y + r) || box.contains(c.x, c.y);
}

std::int32_t CollisionBody::truncateToInt(double v) {
    using limits = std::numeric_limits<std::int32_t>;
    // NaN fails both range comparisons below, so it needs its own test; casting it or an
    // out-of-range value would be undefined. -3.7 gives -3.
    if (std::isnan(v)) {
        return 0;
    }
    if (v <= static_cast<double>(limits::min())) {
        return limits::min();
    }
    if (v >= static_cast<double>(limits::max())) {
        return limits::max();
    }
    return static_cast<std::int32_t>(v);
}
