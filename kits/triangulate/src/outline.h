#pragma once

#include <span>
#include <vector>

#include <zrtri/point.h>

namespace zrtri {

// Whether every coordinate is a finite number.
bool allFinite(std::span<const Point> outline);

// The outline without consecutive repeats and without closing points that repeat the first.
std::vector<Point> distinctPoints(std::span<const Point> outline);

// Whether the differences between any two coordinates on one axis are finite numbers.
bool differencesFinite(const std::vector<Point>& points);

// Whether all points lie on one line (the outline encloses no area).
bool allCollinear(const std::vector<Point>& points);

// Whether the closed outline is simple: no two edges meet except neighbours at their
// shared point, and no edge folds back over its neighbour.
bool isSimple(const std::vector<Point>& points);

// Whether the outline winds clockwise (negative signed area, x right, y up).
bool windsClockwise(const std::vector<Point>& points);

} // namespace zrtri
