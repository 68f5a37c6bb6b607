#pragma once

#include <cstdint>
#include <vector>

namespace zrvideo {

// One decoded picture in planar 4:2:0 order: the Y plane of width x height
// bytes, then the U plane and then the V plane of (width / 2) x (height / 2)
// bytes each (halves rounded down).
struct VideoFrame {
    std::uint32_t playMs = 0;  // presentation time, milliseconds from the start of the stream
    double fps = 0.0;          // frames per second of the stream; 0 when the stream leaves it undefined
    std::uint32_t width = 0;   // picture width in pixels
    std::uint32_t height = 0;  // picture height in pixels
    std::vector<std::uint8_t> pixels;
};

}  // namespace zrvideo
