#pragma once

#include <zrtri/point.h>

namespace zrtri {

// Sign of the turn a -> b -> c: +1 left (counter-clockwise), -1 right, 0 when collinear or
// too close to collinear for double precision to tell.
int orientation(const Point& a, const Point& b, const Point& c);

// +1 when d lies clearly inside the circle through the counter-clockwise triangle a, b, c,
// -1 when clearly outside, 0 when on it or too close to tell.
int inCircle(const Point& a, const Point& b, const Point& c, const Point& d);

// Whether p lies on the closed segment a-b.
bool onSegment(const Point& a, const Point& b, const Point& p);

// Whether the closed segments a-b and c-d share at least one point.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d);

} // namespace zrtri
