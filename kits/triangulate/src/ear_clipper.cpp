#include "ear_clipper.h"

#include "predicates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zrtri {
namespace {

// Buckets the points in a uniform grid of about one point per cell, so that an ear test
// only looks at the points near its triangle.
class PointGrid {
public:
    // Buckets the points whose indices are listed; the grid spans all points.
    PointGrid(const std::vector<Point>& points, const std::vector<int>& members)
    {
        minX_ = maxX_ = points.front().x;
        minY_ = maxY_ = points.front().y;
        for (const Point& p : points) {
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
        const double width = std::max(maxX_ - minX_, 1e-300);
        const double height = std::max(maxY_ - minY_, 1e-300);
        const double count = static_cast<double>(points.size());
        columns_ = std::clamp(static_cast<int>(std::sqrt(count * width / height)), 1, static_cast<int>(points.size()));
        rows_ = std::clamp(static_cast<int>(std::sqrt(count * height / width)), 1, static_cast<int>(points.size()));
        scaleX_ = columns_ / width;
        scaleY_ = rows_ / height;

        std::vector<int> cellOf(members.size());
        cellStart_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
        for (std::size_t m = 0; m < members.size(); ++m) {
            const Point& p = points[static_cast<std::size_t>(members[m])];
            cellOf[m] = cell(column(p.x), row(p.y));
            ++cellStart_[static_cast<std::size_t>(cellOf[m]) + 1];
        }
        for (std::size_t c = 1; c < cellStart_.size(); ++c) {
            cellStart_[c] += cellStart_[c - 1];
        }
        items_.resize(members.size());
        std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
        for (std::size_t m = 0; m < members.size(); ++m) {
            items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[m])]++)] = members[m];
        }
    }

    // Calls visit(index) for every point in the cells that the box touches; stops early and
    // returns false when visit does.
    template <typename Visit>
    bool forEachNear(double minX, double minY, double maxX, double maxY, Visit visit) const
    {
        const int c0 = column(minX);
        const int c1 = column(maxX);
        const int r0 = row(minY);
        const int r1 = row(maxY);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const int id = cell(c, r);
                for (int k = cellStart_[static_cast<std::size_t>(id)]; k < cellStart_[static_cast<std::size_t>(id) + 1]; ++k) {
                    if (!visit(items_[static_cast<std::size_t>(k)])) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    int column(double x) const { return static_cast<int>(std::clamp((x - minX_) * scaleX_, 0.0, columns_ - 1.0)); }
    int row(double y) const { return static_cast<int>(std::clamp((y - minY_) * scaleY_, 0.0, rows_ - 1.0)); }
    int cell(int c, int r) const { return r * columns_ + c; }

    double minX_, maxX_, minY_, maxY_;
    double scaleX_ = 1.0, scaleY_ = 1.0;
    int columns_ = 1, rows_ = 1;
    std::vector<int> cellStart_;
    std::vector<int> items_;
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
    const PointGrid grid(points, reflexCorners);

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
