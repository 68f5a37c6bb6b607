#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "vexl/sample_buffer.h"
#include "vexl/sound.h"

namespace vexl {

// What a file may cost beyond its own size. The file is read as a stream
// (a named pipe as well), so both hold as it is read.
struct SoundLimits {
    // Decoded bytes any file may reach: a minute of 48 kHz stereo.
    std::size_t freeBytes = 60 * 48000 * 2 * 2;
    // Beyond those, decoded bytes per byte of the file (of what has been
    // read of a pipe). Recordings decode to some 30 times their size (44.1
    // kHz stereo at 48 kbit/s), long silences to thousands of times.
    std::size_t bytesPerFileByte = 200;
    // Streams begun in the file, chained links included: each costs the
    // decoding of its headers, whether it holds sound or not.
    int maxStreams = 16;
};

// One Ogg Vorbis file decoded wholly into memory. Every play starts a new
// Sound, so plays overlap; only the last one started is reachable from here.
class SoundFile {
public:
    // path already carries the asset prefix. Mono stays mono; 2 to 8 channels
    // become stereo (3 to 8 mixed by their Vorbis order). Throws "File not
    // found (", "Could not open OGG file (" (headers refused, a chained
    // stream's too), "Unsupported number of channels (" (more than 8, or a
    // chained stream with another count than the first), "Unsupported sample
    // rate (" (one OpenAL cannot play), "Unsupported change of sample rate ("
    // (a chained stream with another rate than the first),
    // "OGG file decodes to far more than its size (", "OGG file chains too
    // many streams (" or "Error decoding OGG file (" + path + ").".
    explicit SoundFile(const std::string& path, const SoundLimits& limits = {});

    void play();
    // Starts a sound unless the last one is still playing, then makes it loop.
    void loop();
    // Lets go of the last sound, which stops once nothing else holds it.
    void stop();
    bool isPlaying() const;
    void setPitch(float pitch);
    void setVolume(float volume);

    ALenum getFormat() const { return format_->format; }
    ALsizei getSampleRate() const { return format_->sampleRate; }
    // 16-bit signed little-endian PCM, channels interleaved.
    std::span<const char> getSamples() const { return samples_.bytes(); }
    // The last sound started, or null.
    const std::shared_ptr<Sound>& getCurrentSound() const { return current_; }

private:
    std::shared_ptr<Sound> current_;
    std::unique_ptr<Sound::Format> format_;
    SampleBuffer samples_;
};

} // namespace vexl
