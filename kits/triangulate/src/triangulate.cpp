/*
 * Cuts an outline into triangles, then flips them towards a Delaunay triangulation. The input
 * first passes a chain of checks, and the first one to fail is logged and yields an empty list.
 * The later steps share one list of distinct points and work on indices into it, which become
 * coordinates only at the end.
 */
#include <zrtri/triangulate.h>

#include "delaunay_flipper.h"
#include "ear_clipper.h"
#include "log_line.h"
#include "outline.h"

#include <algorithm>
#include <string>

namespace zrtri {

std::vector<Triangle> triangulate(std::span<const Point> outline)
{
    if (!allFinite(outline)) {
        logLine("outline has a coordinate that is not a finite number; no triangles");
        return {};
    }
    std::vector<Point> points = distinctPoints(outline);
    if (points.size() < 3) {
        logLine("outline has " + std::to_string(points.size()) + " distinct points, needs at least 3; no triangles");
        return {};
    }
    // Finite coordinates of opposite sign can still differ by more than the type holds, and
    // orientation and inCircle are exact only for finite differences.
    if (!differencesFinite(points)) {
        logLine("outline of " + std::to_string(points.size()) +
                " points has coordinates too large: their differences overflow; no triangles");
        return {};
    }
    if (allCollinear(points)) {
        logLine("outline of " + std::to_string(points.size()) + " points has no area; no triangles");
        return {};
    }
    if (!isSimple(points)) {
        logLine("outline of " + std::to_string(points.size()) + " points crosses or touches itself; no triangles");
        return {};
    }
    // inCircle expects counter-clockwise triangles. Reversing must come before the cutting,
    // because the indices from clipEars refer to this order of points.
    if (windsClockwise(points)) {
        std::reverse(points.begin(), points.end());
    }
    auto indexTriangles = clipEars(points);
    if (!indexTriangles) {
        logLine("outline of " + std::to_string(points.size()) + " points is too close to degenerate to cut; no triangles");
        return {};
    }
    flipToDelaunay(points, *indexTriangles);

    std::vector<Triangle> triangles;
    triangles.reserve(indexTriangles->size());
    for (const IndexTriangle& t : *indexTriangles) {
        triangles.push_back({{points[static_cast<std::size_t>(t[0])], points[static_cast<std::size_t>(t[1])],
                              points[static_cast<std::size_t>(t[2])]}});
    }
    return triangles;
}

} // namespace zrtri
