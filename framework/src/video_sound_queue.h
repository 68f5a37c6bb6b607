#pragma once

#include "video_sound_sink.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace vexl {

// Streams decoded sound packets into a sink, one buffer per packet, reusing
// the buffers that have played. At most maxAheadSeconds of sound wait on the
// source: the rest stays with the decoder, whose queue then holds its reading
// back.
class VideoSoundQueue {
public:
    using NextPacket = std::function<std::unique_ptr<zrvideo::AudioPacket>()>;
    static constexpr double maxAheadSeconds = 2.0;

    explicit VideoSoundQueue(VideoSoundSink& sink);
    VideoSoundQueue(const VideoSoundQueue&) = delete;
    VideoSoundQueue& operator=(const VideoSoundQueue&) = delete;

    // Queues held (taken from next when empty) and the packets next gives
    // after it until the source has maxAheadSeconds still to play; held ends
    // empty unless that was reached first. Played buffers are taken off the
    // source before new ones go on, and a source that is not playing is started
    // afterwards, so nothing queued is lost or played twice when it ran dry.
    void feed(std::unique_ptr<zrvideo::AudioPacket>& held, const NextPacket& next);

    // Stops the source, takes every buffer off it and deletes them.
    void clear();

    // Buffers on the source's queue.
    std::size_t bufferCount() const { return buffers_.size(); }

private:
    VideoSoundSink& sink_;
    struct Queued {
        VideoSoundSink::Buffer buffer;
        double seconds;
    };
    std::deque<Queued> buffers_; // on the source, oldest first
};

} // namespace vexl
