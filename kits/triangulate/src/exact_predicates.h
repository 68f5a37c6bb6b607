#pragma once

#include <zrtri/point.h>

namespace zrtri {

// The exact signs of the orientation and in-circle determinants of the points as given, for
// any points whose coordinate differences are finite. Slower than a rounded evaluation: for
// the cases where rounding hides the sign.
int exactOrientation(const Point& a, const Point& b, const Point& c);
int exactInCircle(const Point& a, const Point& b, const Point& c, const Point& d);

} // namespace zrtri
