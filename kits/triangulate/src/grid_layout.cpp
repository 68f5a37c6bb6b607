#include "grid_layout.h"

#include <algorithm>
#include <cmath>

namespace zrtri {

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
    columns_ = std::clamp(static_cast<int>(std::sqrt(cells * width / height)), 1, most);
    rows_ = std::clamp(static_cast<int>(std::sqrt(cells * height / width)), 1, most);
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
