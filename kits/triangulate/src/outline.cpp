#include "outline.h"

#include "grid_layout.h"
#include "predicates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zrtri {
namespace {

// Whether edges i and j (edge k runs from point k to point k + 1) meet where a simple outline
// would not let them.
bool edgesConflict(const std::vector<Point>& points, std::size_t i, std::size_t j)
{
    const std::size_t n = points.size();
    std::size_t first = n;
    if ((j + 1) % n == i) {
        first = j;
    } else if ((i + 1) % n == j) {
        first = i;
    }
    if (first != n) {
        // Neighbours p-q and q-r only meet elsewhere when r turns back along p-q.
        return turnsBack(points[first], points[(first + 1) % n], points[(first + 2) % n]);
    }
    const Point& a = points[i];
    const Point& b = points[(i + 1) % n];
    const Point& c = points[j];
    const Point& d = points[(j + 1) % n];
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    return segmentsMeet(a, b, c, d);
}

} // namespace

bool allFinite(std::span<const Point> outline)
{
    return std::all_of(outline.begin(), outline.end(),
                       [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

std::vector<Point> distinctPoints(std::span<const Point> outline)
{
    std::vector<Point> points;
    points.reserve(outline.size());
    for (const Point& p : outline) {
        if (points.empty() || !(points.back() == p)) {
            points.push_back(p);
        }
    }
    while (points.size() > 1 && points.back() == points.front()) {
        points.pop_back();
    }
    return points;
}

bool differencesFinite(const std::vector<Point>& points)
{
    // The widest difference on an axis is the span of the bounding box.
    const auto [left, right] = std::minmax_element(points.begin(), points.end(),
                                                   [](const Point& p, const Point& q) { return p.x < q.x; });
    const auto [bottom, top] = std::minmax_element(points.begin(), points.end(),
                                                   [](const Point& p, const Point& q) { return p.y < q.y; });
    return std::isfinite(right->x - left->x) && std::isfinite(top->y - bottom->y);
}

bool allCollinear(const std::vector<Point>& points)
{
    if (points.size() < 3) {
        return true;
    }
    for (std::size_t k = 2; k < points.size(); ++k) {
        if (orientation(points[0], points[1], points[k]) != 0) {
            return false;
        }
    }
    return true;
}

bool isSimple(const std::vector<Point>& points)
{
    const std::size_t n = points.size();
    // A uniform grid of about two cells per edge; only edges that pass through a common cell
    // can meet. Each edge is entered in the cells along its path, column by column.
    const GridLayout grid(points, 2.0);
    // Rounding in the interpolation must not move a shared point out of a cell.
    const double pad = grid.cellHeight() * 1e-6;

    const auto forEachCell = [&](std::size_t edge, auto visit) {
        const Point* left = &points[edge];
        const Point* right = &points[(edge + 1) % n];
        if (right->x < left->x) {
            std::swap(left, right);
        }
        const int c0 = grid.column(left->x);
        const int c1 = grid.column(right->x);
        const double slope = right->x > left->x ? (right->y - left->y) / (right->x - left->x) : 0.0;
        for (int c = c0; c <= c1; ++c) {
            double ya = left->y;
            double yb = right->y;
            if (c0 != c1) {
                const double xa = std::max(left->x, grid.columnLeft(c));
                const double xb = std::min(right->x, grid.columnLeft(c) + grid.cellWidth());
                ya = xa == left->x ? left->y : left->y + (xa - left->x) * slope;
                yb = xb == right->x ? right->y : left->y + (xb - left->x) * slope;
            }
            const int r0 = grid.row(std::min(ya, yb) - pad);
            const int r1 = grid.row(std::max(ya, yb) + pad);
            for (int r = r0; r <= r1; ++r) {
                visit(grid.cell(c, r));
            }
        }
    };
    const CellBuckets buckets(grid.cellCount(), static_cast<int>(n),
                              [&](int edge, auto add) { forEachCell(static_cast<std::size_t>(edge), add); });

    // Each pair of edges that share cells is tested once, from the lower edge: a cell lists its
    // edges in ascending order, and the stamp remembers the last edge tested against another.
    std::vector<std::size_t> testedWith(n, n);
    for (std::size_t e = 0; e < n; ++e) {
        bool conflict = false;
        forEachCell(e, [&](std::size_t cell) {
            const auto begin = buckets.items.begin() + static_cast<std::ptrdiff_t>(buckets.start[cell]);
            const auto end = buckets.items.begin() + static_cast<std::ptrdiff_t>(buckets.start[cell + 1]);
            for (auto it = std::upper_bound(begin, end, static_cast<int>(e)); it != end && !conflict; ++it) {
                const auto other = static_cast<std::size_t>(*it);
                if (testedWith[other] == e) {
                    continue;
                }
                testedWith[other] = e;
                conflict = edgesConflict(points, e, other);
            }
        });
        if (conflict) {
            return false;
        }
    }
    return true;
}

bool windsClockwise(const std::vector<Point>& points)
{
    // At the lowest of the leftmost points the outline turns the way it winds: its neighbours
    // lie to the right of it (or above it), and a simple outline neither runs straight through
    // that corner nor folds back at it.
    const auto lowestLeft = std::min_element(points.begin(), points.end(), [](const Point& p, const Point& q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    const std::size_t k = static_cast<std::size_t>(lowestLeft - points.begin());
    const std::size_t n = points.size();
    return orientation(points[(k + n - 1) % n], points[k], points[(k + 1) % n]) < 0;
}

} // namespace zrtri
