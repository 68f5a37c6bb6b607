#pragma once

#include <array>
#include <utility>

namespace vexl::detail {

// Whether a frame of a width x height window can be presented: no side beyond
// the GL's largest viewport (GL_MAX_VIEWPORT_DIMS), and the picture the
// software GL driver sends to the X server under 2 GiB. That driver rounds each
// side up to its 64-pixel tiles, four bytes a pixel, and counts the bytes in an
// int on the way: a picture past it crashes the driver or Xlib.
bool presentableSize(int width, int height, std::array<int, 2> largestViewport);

// The asked size cut to one that can be presented: each side to the largest
// viewport (and at least 1), then the height to what the picture allows at
// that width. A presentable size stays as asked.
std::pair<int, int> presentableWithin(int width, int height, std::array<int, 2> largestViewport);

} // namespace vexl::detail
