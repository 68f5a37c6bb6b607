#include "vexl/sound_file.h"

#include <vorbis/vorbisfile.h>
#include <zrvideo/stereo_mix.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

#include "counted_ogg_file.h"
#include "pcm16.h"
#include "vexl/audio.h"

namespace vexl {

namespace {

constexpr int bytesPerSample = 2;
constexpr int readBytes = 32768;

// What ov_open answers for headers it refuses, which a read gives for a later link's.
bool headersRefused(long result) {
    return result == OV_ENOTVORBIS || result == OV_EBADHEADER || result == OV_EVERSION;
}

} // namespace

SoundFile::SoundFile(const std::string& path, const SoundLimits& limits)
    : format_(std::make_unique<Sound::Format>()) {
    std::FILE* opened = std::fopen(path.c_str(), "rb");
    if (opened == nullptr) {
        throw std::runtime_error("File not found (" + path + ").");
    }
    CountedOggFile file(opened, limits.maxStreams);
    const auto refuse = [&](const char* what) { throw std::runtime_error(what + (" (" + path + ").")); };
    OggVorbis_File vorbis;
    if (file.open(vorbis) != 0) {
        refuse(file.tooManyStreams() ? "OGG file chains too many streams" : "Could not open OGG file");
    }
    const auto fail = [&](const char* what) {
        ov_clear(&vorbis);
        refuse(what);
    };
    // OpenAL plays mono and stereo; Vorbis orders up to 8 channels, which mix to stereo.
    const int channels = ov_info(&vorbis, -1)->channels;
    if (channels > zrvideo::maxMixedChannels) {
        fail("Unsupported number of channels");
    }
    format_->format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    const long rate = ov_info(&vorbis, -1)->rate;
    if (!Sound::playsRate(rate)) {
        fail("Unsupported sample rate");
    }
    format_->sampleRate = static_cast<ALsizei>(rate);

    // Silence and other long runs that take a few bytes of the file each stop
    // far short of gigabytes; so does anything beyond what OpenAL can count.
    const auto allowed = [&] {
        const std::uint64_t bytes = limits.freeBytes + limits.bytesPerFileByte * file.size();
        return std::min<std::uint64_t>(bytes, std::numeric_limits<ALsizei>::max());
    };

    char buffer[readBytes];
    std::vector<float> stereo;
    std::vector<std::int16_t> mixed;
    long lastSerial = ov_serialnumber(&vorbis, -1);
    for (;;) {
        int bitstream = 0;
        const char* bytes = buffer;
        long read = 0;
        float** planes = nullptr;
        if (channels <= 2) {
            read = ov_read(&vorbis, buffer, readBytes, 0, bytesPerSample, 1, &bitstream);
        } else {
            read = ov_read_float(&vorbis, &planes, readBytes / (2 * bytesPerSample), &bitstream);
        }
        if (file.tooManyStreams()) {
            fail("OGG file chains too many streams");
        }
        // Read as a stream, the step into the next link of a chain reads as a hole.
        const long serial = ov_serialnumber(&vorbis, -1);
        const bool nextLink = serial != lastSerial;
        lastSerial = serial;
        if (read == OV_HOLE && nextLink) {
            continue;
        }
        if (read < 0) {
            // A later link's headers are read only now; refused, they leave no stream to read.
            fail(headersRefused(read) ? "Could not open OGG file" : "Error decoding OGG file");
        }
        if (read == 0) {
            break;
        }
        // A chained file may change its channel count or rate between its streams: the
        // samples are played as one buffer at one rate.
        const vorbis_info* link = ov_info(&vorbis, -1);
        if (link == nullptr || link->channels != channels) {
            fail("Unsupported number of channels");
        }
        if (link->rate != rate) {
            fail("Unsupported change of sample rate");
        }
        if (channels > 2) {
            stereo.resize(static_cast<std::size_t>(read) * 2);
            zrvideo::mixToStereo(planes, channels, static_cast<int>(read), stereo.data());
            mixed = toPcm16(stereo);
            bytes = reinterpret_cast<const char*>(mixed.data());
            read *= 2 * bytesPerSample;
        }
        if (static_cast<std::uint64_t>(read) > allowed() - samples_.size()) {
            fail("OGG file decodes to far more than its size");
        }
        samples_.append(bytes, static_cast<std::size_t>(read));
    }
    ov_clear(&vorbis);
    samples_.shrinkToFit();
}

void SoundFile::play() {
    auto sound = std::make_shared<Sound>(*format_, samples_.bytes());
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
