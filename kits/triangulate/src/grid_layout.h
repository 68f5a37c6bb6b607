#pragma once

#include <zrtri/point.h>

#include <cstddef>
#include <vector>

namespace zrtri {

// A uniform grid over the bounding box of a point set, with about `cellsPerPoint` cells per
// point, the cells as square as the box allows. Lookups clamp to the grid.
class GridLayout {
public:
    GridLayout(const std::vector<Point>& points, double cellsPerPoint);

    int columns() const { return columns_; }
    std::size_t cellCount() const { return static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_); }
    int column(double x) const;
    int row(double y) const;
    std::size_t cell(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }
    // x of the left edge of a column.
    double columnLeft(int column) const { return minX_ + column * cellWidth_; }
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }

private:
    double minX_ = 0.0;
    double minY_ = 0.0;
    double cellWidth_ = 1.0;
    double cellHeight_ = 1.0;
    int columns_ = 1;
    int rows_ = 1;
};

// Items listed by cell: the items of cell c are items[start[c]] .. items[start[c + 1] - 1].
struct CellBuckets {
    std::vector<std::size_t> start;
    std::vector<int> items;

    // forEachCell(item, add) calls add(cell) for every cell the item lies in.
    template <typename ForEachCell>
    CellBuckets(std::size_t cellCount, int itemCount, ForEachCell forEachCell) : start(cellCount + 1, 0)
    {
        for (int item = 0; item < itemCount; ++item) {
            forEachCell(item, [&](std::size_t cell) { ++start[cell + 1]; });
        }
        for (std::size_t c = 1; c < start.size(); ++c) {
            start[c] += start[c - 1];
        }
        items.resize(start.back());
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (int item = 0; item < itemCount; ++item) {
            forEachCell(item, [&](std::size_t cell) { items[fill[cell]++] = item; });
        }
    }
};

} // namespace zrtri
