#include "ear_clipper.h"

#include "grid_layout.h"
#include "predicates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zrtri {
namespace {

// The non-convex corners bucketed in a uniform grid of about one cell per point, so that an
// ear test only looks at the corners near its triangle.
class CornerGrid {
public:
    CornerGrid(const std::vector<Point>& points, const std::vector<int>& corners)
        : layout_(points, 1.0),
          buckets_(layout_.cellCount(), static_cast<int>(corners.size()), [&](int item, auto add) {
              const Point& p = points[static_cast<std::size_t>(corners[static_cast<std::size_t>(item)])];
              add(layout_.cell(layout_.column(p.x), layout_.row(p.y)));
          }),
          corners_(corners)
    {
    }

    // Calls visit(index) for every corner in the cells that the box touches; stops early and
    // returns false when visit does.
    template <typename Visit>
    bool forEachNear(double minX, double minY, double maxX, double maxY, Visit visit) const
    {
        const int c0 = layout_.column(minX);
        const int c1 = layout_.column(maxX);
        const int r0 = layout_.row(minY);
        const int r1 = layout_.row(maxY);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const std::size_t id = layout_.cell(c, r);
                for (std::size_t k = buckets_.start[id]; k < buckets_.start[id + 1]; ++k) {
                    if (!visit(corners_[static_cast<std::size_t>(buckets_.items[k])])) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    GridLayout layout_;
    CellBuckets buckets_;
    const std::vector<int>& corners_;
};

} // namespace

std::optional<std::vector<IndexTriangle>> clipEars(const std::vector<Point>& points)
{
    const int n = static_cast<int>(points.size());
    std::vector<int> prev(points.size());
    std::vector<int> next(points.size());
    for (int i = 0; i < n; ++i) {
        prev[static_cast<std::size_t>(i)] = (i + n - 1) % n;
        next[static_cast<std::size_t>(i)] = (i + 1) % n;
    }
    const auto at = [&](int i) -> const Point& { return points[static_cast<std::size_t>(i)]; };
    const auto turn = [&](int i) {
        return orientation(at(prev[static_cast<std::size_t>(i)]), at(i), at(next[static_cast<std::size_t>(i)]));
    };
    // Only corners that are not strictly convex can lie in an ear's triangle when another
    // point does. Cutting an ear only ever makes its neighbours' corners sharper, so no corner
    // joins this set later.
    std::vector<char> reflex(points.size(), 0);
    std::vector<int> reflexCorners;
    for (int i = 0; i < n; ++i) {
        if (turn(i) <= 0) {
            reflex[static_cast<std::size_t>(i)] = 1;
            reflexCorners.push_back(i);
        }
    }
    const CornerGrid grid(points, reflexCorners);

    // An ear: a strictly convex corner whose triangle holds no other remaining point,
    // not even on its new edge.
    const auto isEar = [&](int i) {
        const int a = prev[static_cast<std::size_t>(i)];
        const int c = next[static_cast<std::size_t>(i)];
        const Point& pa = at(a);
        const Point& pb = at(i);
        const Point& pc = at(c);
        if (orientation(pa, pb, pc) <= 0) {
            return false;
        }
        return grid.forEachNear(std::min({pa.x, pb.x, pc.x}), std::min({pa.y, pb.y, pc.y}),
                                std::max({pa.x, pb.x, pc.x}), std::max({pa.y, pb.y, pc.y}), [&](int j) {
                                    if (!reflex[static_cast<std::size_t>(j)] || j == a || j == i || j == c) {
                                        return true;
                                    }
                                    const Point& p = at(j);
                                    const bool inside = orientation(pa, pb, p) >= 0 && orientation(pb, pc, p) >= 0 &&
                                                        orientation(pc, pa, p) >= 0;
                                    return !inside;
                                });
    };

    std::vector<IndexTriangle> triangles;
    triangles.reserve(points.size() - 2);
    int remaining = n;
    int ear = 0;
    int stop = ear;
    while (remaining > 3) {
        const int a = prev[static_cast<std::size_t>(ear)];
        const int c = next[static_cast<std::size_t>(ear)];
        if (isEar(ear)) {
            triangles.push_back({a, ear, c});
            next[static_cast<std::size_t>(a)] = c;
            prev[static_cast<std::size_t>(c)] = a;
            reflex[static_cast<std::size_t>(ear)] = 0;
            --remaining;
            for (const int neighbour : {a, c}) {
                if (reflex[static_cast<std::size_t>(neighbour)] && turn(neighbour) > 0) {
                    reflex[static_cast<std::size_t>(neighbour)] = 0;
                }
            }
            // Moving on past the neighbour spreads the cuts around the outline instead of
            // fanning from one corner.
            ear = next[static_cast<std::size_t>(c)];
            stop = ear;
            continue;
        }
        ear = c;
        if (ear == stop) {
            return std::nullopt;
        }
    }
    const int a = prev[static_cast<std::size_t>(ear)];
    const int c = next[static_cast<std::size_t>(ear)];
    if (orientation(at(a), at(ear), at(c)) <= 0) {
        return std::nullopt;
    }
    triangles.push_back({a, ear, c});
    return triangles;
}

} // namespace zrtri
