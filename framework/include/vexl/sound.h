#pragma once

#include <AL/al.h>

#include <limits>
#include <memory>
#include <span>

namespace vexl {

// One OpenAL source playing its own copy of a sample buffer. It starts playing
// when made; destroying it stops it and deletes the source and the buffer.
class Sound {
public:
    struct Format {
        ALenum format;         // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16
        ALsizei sampleRate;    // Hz
    };

    // OpenAL plays from 1 Hz up to what an ALsizei holds; a Vorbis header
    // may claim up to 2^32 - 1.
    static constexpr bool playsRate(long rate) { return rate >= 1 && rate <= std::numeric_limits<ALsizei>::max(); }

    // samples: 16-bit signed little-endian PCM, channels interleaved.
    // Starts with the master volume as its gain.
    Sound(const Format& format, std::span<const char> samples);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool isPlaying() const;
    bool isStopped() const;
    void setPitch(float pitch);
    void setVolume(float volume);
    ALuint getSource() const { return handles_->source; }

private:
    struct Handles {
        ALuint buffer = 0;
        ALuint source = 0;
    };
    std::unique_ptr<Handles> handles_;
};

} // namespace vexl
