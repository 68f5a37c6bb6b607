#pragma once

#include "video_sound_sink.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace vexl {

// Streams decoded sound packets into a sink, one buffer per packet, reusing
// the buffers that have played.
class VideoSoundQueue {
public:
    using NextPacket = std::function<std::unique_ptr<zrvideo::AudioPacket>()>;

    explicit VideoSoundQueue(VideoSoundSink& sink);
    VideoSoundQueue(const VideoSoundQueue&) = delete;
    VideoSoundQueue& operator=(const VideoSoundQueue&) = delete;

    // Queues held (taken from next when empty) and every packet next gives
    // after it; held ends empty. Played buffers are taken off the source
    // before new ones go on, and a source that is not playing is started
    // afterwards, so nothing queued is lost or played twice when it ran dry.
    void feed(std::unique_ptr<zrvideo::AudioPacket>& held, const NextPacket& next);

    // Stops the source, takes every buffer off it and deletes them.
    void clear();

    // Buffers on the source's queue.
    std::size_t bufferCount() const { return buffers_.size(); }

private:
    VideoSoundSink& sink_;
    std::deque<VideoSoundSink::Buffer> buffers_; // queued on the source, oldest first
};

} // namespace vexl
