/*
 * Tests a window size against the viewport and picture limits, and cuts a size that fails, using
 * the same tile rounding for both.
 */
#include "presentable_size.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vexl::detail {

namespace {

constexpr std::int64_t tile = 64;
constexpr std::int64_t bytesPerPixel = 4;
constexpr std::int64_t largestPicture = std::numeric_limits<int>::max();

// Widened before the addition, so a side near the int limit cannot overflow; 65 gives 128, and 64
// stays.
std::int64_t tiled(int side) { return (static_cast<std::int64_t>(side) + tile - 1) / tile * tile; }

} // namespace

bool presentableSize(int width, int height, std::array<int, 2> largestViewport) {
    if (width <= 0 || height <= 0 || width > largestViewport[0] || height > largestViewport[1]) {
        return false;
    }
    return tiled(width) * tiled(height) * bytesPerPixel <= largestPicture;
}

std::pair<int, int> presentableWithin(int width, int height, std::array<int, 2> largestViewport) {
    width = std::clamp(width, 1, std::max(largestViewport[0], 1));
    height = std::clamp(height, 1, std::max(largestViewport[1], 1));
    if (!presentableSize(width, height, largestViewport)) {
        // Rounded down to whole tiles, so tiled() cannot lift the height past the limit again:
        // width 16384 allows 32767 rows, cut to 32704.
        const std::int64_t rows = largestPicture / (tiled(width) * bytesPerPixel);
        height = static_cast<int>(std::max<std::int64_t>(rows / tile * tile, 1));
    }
    return {width, height};
}

} // namespace vexl::detail
