#pragma once

#include <zrtri/point.h>

namespace zrtri {

// Sign of the turn a -> b -> c: +1 left (counter-clockwise), -1 right, 0 when collinear.
// Exact for any points whose coordinate differences are finite (the plain arithmetic, kept
// for comparison, also answers 0 when too close to collinear to tell).
int orientation(const Point& a, const Point& b, const Point& c);

// +1 when d lies inside the circle through the counter-clockwise triangle a, b, c, -1 when
// outside, 0 when on it; exact like orientation.
int inCircle(const Point& a, const Point& b, const Point& c, const Point& d);

// Whether q -> r goes back along the line p -> q (p, q, r collinear, r on p's side of q).
bool turnsBack(const Point& p, const Point& q, const Point& r);

// Whether p lies on the closed segment a-b.
bool onSegment(const Point& a, const Point& b, const Point& p);

// Whether the closed segments a-b and c-d share at least one point.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d);

} // namespace zrtri
