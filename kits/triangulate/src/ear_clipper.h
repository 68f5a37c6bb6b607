#pragma once

#include <array>
#include <optional>
#include <vector>

#include <zrtri/point.h>

namespace zrtri {

using IndexTriangle = std::array<int, 3>;

// Cuts a simple counter-clockwise polygon with at least 3 points into n - 2 triangles of
// point indices, each counter-clockwise and of non-zero area. Empty when no ear can be found,
// which exact predicates leave to outlines that are not simple.
std::optional<std::vector<IndexTriangle>> clipEars(const std::vector<Point>& points);

} // namespace zrtri
