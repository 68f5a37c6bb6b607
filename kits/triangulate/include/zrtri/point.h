#pragma once

#include <array>

namespace zrtri {

// A point of an outline, in the caller's units.
struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

// One triangle of a triangulation. Its points are outline points, listed counter-clockwise
// with x to the right and y up (so clockwise on a screen whose y points down).
struct Triangle {
    std::array<Point, 3> points;
};

} // namespace zrtri
