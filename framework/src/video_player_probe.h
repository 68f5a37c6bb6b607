#pragma once

#include <cstddef>

#include "vexl/video_player.h"

namespace vexl::detail {

// What the decoder behind a player has done so far, for code that has to wait
// for it rather than guess how long decoding takes.
struct VideoPlayerProbe {
    static bool decoderDone(const VideoPlayer& player);
    // True while the decoder waits for its queued pictures or sound to be taken.
    static bool decoderWaiting(const VideoPlayer& player);
    static std::size_t queuedFrames(const VideoPlayer& player);
    // One draw's playback (clock, picture choice, sound) without a GL context:
    // the pictures due are dropped instead of shown.
    static void advanceWithoutDrawing(VideoPlayer& player);
};

} // namespace vexl::detail
