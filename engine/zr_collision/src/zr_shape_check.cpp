/*
 * Screens shapes before they reach Box2D. chainLoop, polygon and circle report a failure through
 * their return value and write the reason to problem, which they leave untouched on success. A
 * chain is repaired, with near-duplicates dropped and the winding turned, while polygons and
 * circles are only judged: polygon welds and hulls a copy just to measure it. Areas and turns are
 * computed in double from the float coordinates.
 */
#include "zr_collision/src/zr_shape_check.h"

#include <algorithm>
#include <cmath>

namespace {

// Finite and within reach of Box2D's arithmetic; else false with the reason in problem.
bool usable(const b2Vec2& point, std::string& problem) {
    // Has to precede the range test: NaN compares false with everything and would pass the limit
    // below.
    if (!zr_ShapeCheck::finite(point)) {
        problem = "a point is not finite";
        return false;
    }
    if (std::fabs(point.x) > zr_ShapeCheck::kLargestCoordinate || std::fabs(point.y) > zr_ShapeCheck::kLargestCoordinate) {
        problem = "a point lies too far out";
        return false;
    }
    return true;
}

// Twice the signed area; positive for a counter-clockwise outline.
double doubleArea(const std::vector<b2Vec2>& points) {
    double sum = 0.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const b2Vec2& a = points[i];
        // The modulo closes the outline from the last point to the first. The square (0,0), (1,0),
        // (1,1), (0,1) sums to 0 + 1 + 1 + 0 = 2, twice its area.
        const b2Vec2& b = points[(i + 1) % points.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

// Positive when o, a, b turn left, zero when they lie in line, negative for a right turn.
double cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Convex hull by the monotone chain, counter-clockwise, collinear points left out.
std::vector<b2Vec2> hull(std::vector<b2Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> result(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(result[k - 2], result[k - 1], points[i]) <= 0.0) {
            --k;
        }
        result[k++] = points[i];
    }
    // Walks back for the upper chain, starting at the last point but one because the last is
    // already placed. The bound lower = k + 1 keeps the finished lower chain from being popped.
    // The points must not be empty, or size() - 1 would wrap; polygon passes at least 3.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(result[k - 2], result[k - 1], points[i]) <= 0.0) {
            --k;
        }
        result[k++] = points[i];
    }
    // The upper chain ends on the starting point again, so that repeat is cut off.
    result.resize(k > 0 ? k - 1 : 0);
    return result;
}

} // namespace

bool zr_ShapeCheck::finite(const b2Vec2& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

namespace zr_ShapeCheck {

std::vector<b2Vec2> chainLoop(const std::vector<b2Vec2>& points, std::string& problem) {
    constexpr float minDistanceSquared = b2_linearSlop * b2_linearSlop;
    std::vector<b2Vec2> kept;
    kept.reserve(points.size());
    for (const b2Vec2& point : points) {
        if (!usable(point, problem)) {
            return {};
        }
        if (kept.empty() || b2DistanceSquared(kept.back(), point) > minDistanceSquared) {
            kept.push_back(point);
        }
    }
    // Repeats because dropping the last point can expose another one that is also too close to the
    // first.
    while (kept.size() > 1 && b2DistanceSquared(kept.back(), kept.front()) <= minDistanceSquared) {
        kept.pop_back();
    }
    if (kept.size() < 3) {
        problem = "fewer than 3 points lie apart";
        return {};
    }
    if (doubleArea(kept) < 0.0) {
        std::reverse(kept.begin(), kept.end());
    }
    return kept;
}

bool polygon(const b2Vec2* points, int count, std::string& problem) {
    if (count < 3 || count > b2_maxPolygonVertices) {
        problem = "a polygon needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points";
        return false;
    }
    constexpr float weld = 0.5f * b2_linearSlop;
    std::vector<b2Vec2> apart;
    for (int i = 0; i < count; ++i) {
        if (!usable(points[i], problem)) {
            return false;
        }
        // Compares with every point kept so far, not just the previous one as chainLoop does.
        const bool welded = std::any_of(apart.begin(), apart.end(), [&](const b2Vec2& kept) {
            return b2DistanceSquared(kept, points[i]) < weld * weld;
        });
        if (!welded) {
            apart.push_back(points[i]);
        }
    }
    // Well above Box2D's own limit, so that rounding in its hull and centroid
    // cannot bring a shape we pass below it.
    constexpr double minDoubleArea = b2_linearSlop * b2_linearSlop;
    const std::vector<b2Vec2> outline = apart.size() >= 3 ? hull(apart) : std::vector<b2Vec2>{};
    // With a slop of 0.005 the limit is 0.000025, so a triangle with a base of 1 m must be at
    // least 0.000025 m high.
    if (outline.size() < 3 || doubleArea(outline) < minDoubleArea) {
        problem = "the points span no area";
        return false;
    }
    return true;
}

bool circle(float radius, std::string& problem) {
    if (!std::isfinite(radius) || radius <= 0.0f) {
        problem = "its radius is not a finite number above zero";
        return false;
    }
    if (radius > kLargestCoordinate) {
        problem = "its radius is too large";
        return false;
    }
    return true;
}

} // namespace zr_ShapeCheck
