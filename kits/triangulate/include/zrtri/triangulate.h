#pragma once

#include <span>
#include <vector>

#include <zrtri/point.h>

namespace zrtri {

// Cuts a simple polygon into triangles of its own points (no points are added).
// The outline is closed implicitly and may run either way round; consecutive repeated points
// (and a last point repeating the first) are dropped, and collinear points are kept.
// The result covers the polygon exactly with n - 2 triangles for n distinct points and is
// improved towards a constrained Delaunay triangulation, so slivers are avoided where the
// outline allows.
// An outline with fewer than 3 distinct points, no area, a point that is not finite, points so
// far apart that their differences overflow, or edges that cross or touch gives an empty list
// and one line on the log sink.
std::vector<Triangle> triangulate(std::span<const Point> outline);

} // namespace zrtri
