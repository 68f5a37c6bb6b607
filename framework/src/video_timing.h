#pragma once

#include <zrvideo/video_frame.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace vexl {

// Frames the video decoder may queue before it waits.
inline constexpr std::size_t videoQueueFrames = 150;

// Playback starts once 2.5 seconds have passed since the player was made, the
// decoder's frame queue is full or the decoder has finished, whichever comes first.
bool videoShouldStart(double secondsSinceConstruction, std::size_t queuedFrames, bool decoderDone);

// The picture to show at elapsed playback time (seconds), or null when the
// held one is not due yet. held is the next picture to show (taken from next
// when empty) and keeps a picture that is not due. A due picture late by
// frameTime or more gives way to its successor as long as next has one; the
// successor counts as soon as it is late by less than frameTime.
std::unique_ptr<zrvideo::VideoFrame> takeDueFrame(std::unique_ptr<zrvideo::VideoFrame>& held, double elapsed,
                                                  double frameTime,
                                                  const std::function<std::unique_ptr<zrvideo::VideoFrame>()>& next);

} // namespace vexl
