#pragma once

#include <zrtri/point.h>

namespace zrtri {

// The exponent e with largestMagnitude * 2^-e in [0.5, 1) (0 for 0). Scaling by a power of
// two is exact, so predicates scale their differences by it to stay inside the double range.
int scaleExponent(double largestMagnitude);

// Sign of the turn a -> b -> c: +1 left (counter-clockwise), -1 right, 0 when collinear or
// too close to collinear for double precision to tell.
int orientation(const Point& a, const Point& b, const Point& c);

// +1 when d lies clearly inside the circle through the counter-clockwise triangle a, b, c,
// -1 when clearly outside, 0 when on it or too close to tell.
int inCircle(const Point& a, const Point& b, const Point& c, const Point& d);

// Whether q -> r goes back along the line p -> q (p, q, r collinear, r on p's side of q).
bool turnsBack(const Point& p, const Point& q, const Point& r);

// Whether p lies on the closed segment a-b.
bool onSegment(const Point& a, const Point& b, const Point& p);

// Whether the closed segments a-b and c-d share at least one point.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d);

} // namespace zrtri
