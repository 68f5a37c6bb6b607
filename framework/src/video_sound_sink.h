#pragma once

#include <zrvideo/audio_packet.h>

namespace vexl {

// What a video's sound needs of one streaming sound source and its buffers:
// OpenAL in the player, a recording fake in tests.
class VideoSoundSink {
public:
    enum class State { Initial, Playing, Stopped };
    using Buffer = unsigned;

    virtual ~VideoSoundSink() = default;
    virtual State state() = 0;
    // Buffers at the head of the source's queue that have finished playing.
    virtual int processedBuffers() = 0;
    // Takes the oldest buffer off the source's queue.
    virtual void unqueueBuffer() = 0;
    virtual Buffer createBuffer() = 0;
    virtual void deleteBuffer(Buffer buffer) = 0;
    virtual void fillBuffer(Buffer buffer, const zrvideo::AudioPacket& packet) = 0;
    virtual void queueBuffer(Buffer buffer) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void setGain(float gain) = 0;
};

} // namespace vexl
