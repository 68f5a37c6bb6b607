#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vexl/sound.h"

namespace vexl {

// One Ogg Vorbis file decoded wholly into memory. Every play starts a new
// Sound, so plays overlap; only the last one started is reachable from here.
class SoundFile {
public:
    // The most a file may decode to: five minutes of 48 kHz stereo (57.6 MB).
    static constexpr std::size_t maxDecodedBytes = 5 * 60 * 48000 * 2 * 2;

    // path already carries the asset prefix. Throws "File not found (",
    // "Could not open OGG file (", "Unsupported number of channels (" (more
    // than two), "OGG file too long to decode (" (over maxDecodedBytes) or
    // "Error decoding OGG file (" + path + ").".
    explicit SoundFile(const std::string& path);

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
    const std::vector<char>& getSamples() const { return samples_; }
    // The last sound started, or null.
    const std::shared_ptr<Sound>& getCurrentSound() const { return current_; }

private:
    std::shared_ptr<Sound> current_;
    std::unique_ptr<Sound::Format> format_;
    std::vector<char> samples_;
};

} // namespace vexl
