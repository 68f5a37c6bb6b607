#pragma once

#include <cstdint>
#include <vector>

namespace zrvideo {

// The largest picture a clip may have; a clip that declares a larger one is
// refused as soon as its header is read, before anything is made for it. The
// bound is on the coded frame, which the picture lies in: at most full HD as
// Theora codes it (1920 x 1088, its sizes being multiples of 16), and no side
// above 2048, the largest texture every GL that runs our shaders must take.
// A full queue of 150 such pictures holds about 470 MB.
inline constexpr std::uint32_t maxFrameSide = 2048;
inline constexpr std::uint64_t maxFramePixels = 1920 * 1088;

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
