#include "vexl/sound_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "vexl/audio.h"

namespace vexl {

namespace {

// Sounds are decoded whole and kept until exit, so a small file must not make us hold
// gigabytes, nor more bytes than an OpenAL buffer size can count.
static_assert(SoundFile::maxDecodedBytes <= static_cast<std::size_t>(std::numeric_limits<ALsizei>::max()));

constexpr int bytesPerSample = 2;

} // namespace

SoundFile::SoundFile(const std::string& path) : format_(std::make_unique<Sound::Format>()) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("File not found (" + path + ").");
    }
    OggVorbis_File vorbis;
    if (ov_open(file, &vorbis, nullptr, 0) != 0) {
        // A failed open leaves the file to us.
        std::fclose(file);
        throw std::runtime_error("Could not open OGG file (" + path + ").");
    }
    const auto fail = [&](const char* what) {
        ov_clear(&vorbis);
        throw std::runtime_error(what + (" (" + path + ")."));
    };
    // OpenAL takes mono or stereo only: more channels handed over as stereo play garbled.
    const int channels = ov_info(&vorbis, -1)->channels;
    if (channels > 2) {
        fail("Unsupported number of channels");
    }
    format_->format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    format_->sampleRate = static_cast<ALsizei>(ov_info(&vorbis, -1)->rate);

    // Unknown (negative) when the stream cannot seek; the loop below bounds it then.
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    if (frames > static_cast<ogg_int64_t>(maxDecodedBytes / static_cast<std::size_t>(channels * bytesPerSample))) {
        fail("OGG file too long to decode");
    }
    if (frames > 0) {
        samples_.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels * bytesPerSample));
    }

    char buffer[32768];
    int bitstream = 0;
    for (;;) {
        const long read = ov_read(&vorbis, buffer, sizeof buffer, 0, bytesPerSample, 1, &bitstream);
        if (read < 0) {
            fail("Error decoding OGG file");
        }
        if (read == 0) {
            break;
        }
        // A chained file may change its channel count between its streams.
        const vorbis_info* link = ov_info(&vorbis, bitstream);
        if (link == nullptr || link->channels != channels) {
            fail("Unsupported number of channels");
        }
        if (static_cast<std::size_t>(read) > maxDecodedBytes - samples_.size()) {
            fail("OGG file too long to decode");
        }
        samples_.insert(samples_.end(), buffer, buffer + read);
    }
    ov_clear(&vorbis);
    // Only a file that claims more than it holds leaves room unused; it is kept until exit.
    samples_.shrink_to_fit();
}

void SoundFile::play() {
    auto sound = std::make_shared<Sound>(*format_, samples_);
    current_ = sound;
    auto& sounds = getAudio().sounds;
    std::erase_if(sounds, [](const std::shared_ptr<Sound>& started) { return started->isStopped(); });
    sounds.push_back(std::move(sound));
}

void SoundFile::loop() {
    if (!current_ || !current_->isPlaying()) {
        play();
    }
    alSourcei(current_->getSource(), AL_LOOPING, AL_TRUE);
    alGetError();
}

void SoundFile::stop() {
    if (!current_) {
        return;
    }
    auto& sounds = getAudio().sounds;
    const auto found = std::find(sounds.begin(), sounds.end(), current_);
    if (found != sounds.end()) {
        sounds.erase(found);
    }
    current_.reset();
}

bool SoundFile::isPlaying() const { return current_ && current_->isPlaying(); }

void SoundFile::setPitch(float pitch) {
    if (current_) {
        current_->setPitch(pitch);
    }
}

void SoundFile::setVolume(float volume) {
    if (current_) {
        current_->setVolume(volume);
    }
}

} // namespace vexl
