#pragma once

#include "video_sound_sink.h"

#include <AL/al.h>

#include <cstdint>
#include <vector>

namespace vexl {

// Float samples as signed 16-bit: beyond -1 .. 1 clamped to -32767 .. 32767,
// inside scaled by 32767 and truncated toward zero; NaN becomes silence.
std::vector<std::int16_t> toPcm16(const std::vector<float>& samples);

// One OpenAL source at the origin, with the listener at the origin too. Needs
// an open OpenAL context. OpenAL errors are cleared after every call and
// otherwise ignored.
class OpenAlVideoSink : public VideoSoundSink {
public:
    OpenAlVideoSink();
    ~OpenAlVideoSink() override;
    OpenAlVideoSink(const OpenAlVideoSink&) = delete;
    OpenAlVideoSink& operator=(const OpenAlVideoSink&) = delete;

    // Mono or stereo 16-bit for 1 or 2 channels; any other count throws
    // std::runtime_error "Unsupported number of channels.".
    void setChannels(int channels);
    bool hasFormat() const { return format_ != 0; }

    State state() override;
    int processedBuffers() override;
    void unqueueBuffer() override;
    Buffer createBuffer() override;
    void deleteBuffer(Buffer buffer) override;
    void fillBuffer(Buffer buffer, const zrvideo::AudioPacket& packet) override;
    void queueBuffer(Buffer buffer) override;
    void play() override;
    void stop() override;
    void setGain(float gain) override;

private:
    ALuint source_ = 0;
    ALenum format_ = 0;
};

} // namespace vexl
