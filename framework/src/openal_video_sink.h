#pragma once

#include "video_sound_sink.h"

#include <AL/al.h>


namespace vexl {

// One OpenAL source at the origin, with the listener at the origin too. Needs
// an open OpenAL context. OpenAL errors are cleared after every call and
// otherwise ignored.
class OpenAlVideoSink : public VideoSoundSink {
public:
    OpenAlVideoSink();
    ~OpenAlVideoSink() override;
    OpenAlVideoSink(const OpenAlVideoSink&) = delete;
    OpenAlVideoSink& operator=(const OpenAlVideoSink&) = delete;

    // Mono or stereo 16-bit for 1 or 2 channels (the decoder mixes 3 to 8 to
    // stereo); false, with nothing set, for any other count.
    bool setChannels(int channels);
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
