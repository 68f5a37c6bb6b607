#pragma once

#include <vector>

#include <zrtri/point.h>

#include "ear_clipper.h"

namespace zrtri {

// Flips inner edges of a polygon triangulation (counter-clockwise triangles) until every
// inner edge passes the in-circle test, keeping the outline's edges. The triangles stay
// counter-clockwise and of non-zero area.
void flipToDelaunay(const std::vector<Point>& points, std::vector<IndexTriangle>& triangles);

} // namespace zrtri
