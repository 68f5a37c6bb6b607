/*
 * Decides when playback starts and which picture is due, purely from the times and counts passed
 * in.
 */
#include "video_timing.h"

namespace vexl {

namespace {

double frameSeconds(const zrvideo::VideoFrame& frame) {
    return frame.playMs / 1000.0;
}

} // namespace

bool videoShouldStart(double secondsSinceConstruction, std::size_t queuedFrames, bool decoderDone) {
    return secondsSinceConstruction > 2.5 || queuedFrames >= videoQueueFrames || decoderDone;
}

std::unique_ptr<zrvideo::VideoFrame> takeDueFrame(std::unique_ptr<zrvideo::VideoFrame>& held, double elapsed,
                                                  double frameTime,
                                                  const std::function<std::unique_ptr<zrvideo::VideoFrame>()>& next) {
    if (!held) {
        held = next();
    }
    if (!held || elapsed < frameSeconds(*held)) {
        return nullptr;
    }
    // With a frameTime of 0.04 and elapsed at 0.10, pictures due at 0.00 and 0.04 are skipped and
    // the one at 0.08, only 0.02 late, is shown.
    while (elapsed - frameSeconds(*held) >= frameTime) {
        auto successor = next();
        if (!successor) {
            break; // the newest there is, late or not
        }
        held = std::move(successor);
    }
    // Moving out empties held, so the next call fetches a new picture.
    return std::move(held);
}

} // namespace vexl
