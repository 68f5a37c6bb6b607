#include "grid_layout.h"

#include <algorithm>
#include <cmath>

namespace zrtri {

namespace {

// Cells along one side for a box of the given side ratio, kept within [1, most] before the
// conversion: an extreme aspect ratio gives a quotient far beyond int.
int cellsAlong(double cells, double ratio, int most)
{
    const double along = std::sqrt(cells * ratio);
    if (!(along >= 1.0)) {
        return 1;
    }
    return along >= most ? most : static_cast<int>(along);
}

} // namespace

GridLayout::GridLayout(const std::vector<Point>& points, double cellsPerPoint)
{
    double maxX = points.front().x;
    double maxY = points.front().y;
    minX_ = maxX;
    minY_ = maxY;
    for (const Point& p : points) {
        minX_ = std::min(minX_, p.x);
        maxX = std::max(maxX, p.x);
        minY_ = std::min(minY_, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double width = std::max(maxX - minX_, 1e-300);
    const double height = std::max(maxY - minY_, 1e-300);
    const double cells = std::max(static_cast<double>(points.size()) * cellsPerPoint, 1.0);
    const int most = static_cast<int>(cells);
    columns_ = cellsAlong(cells, width / height, most);
    rows_ = cellsAlong(cells, height / width, most);
    cellWidth_ = width / columns_;
    cellHeight_ = height / rows_;
}

int GridLayout::column(double x) const
{
    return static_cast<int>(std::clamp((x - minX_) / cellWidth_, 0.0, columns_ - 1.0));
}

int GridLayout::row(double y) const
{
    return static_cast<int>(std::clamp((y - minY_) / cellHeight_, 0.0, rows_ - 1.0));
}

} // namespace zrtri
