#include "vexl/sound_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "vexl/audio.h"

namespace vexl {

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
    const vorbis_info* info = ov_info(&vorbis, -1);
    format_->format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    format_->sampleRate = static_cast<ALsizei>(info->rate);

    char buffer[32768];
    int bitstream = 0;
    for (;;) {
        const long read = ov_read(&vorbis, buffer, sizeof buffer, 0, 2, 1, &bitstream);
        if (read < 0) {
            ov_clear(&vorbis);
            throw std::runtime_error("Error decoding OGG file (" + path + ").");
        }
        if (read == 0) {
            break;
        }
        samples_.insert(samples_.end(), buffer, buffer + read);
    }
    ov_clear(&vorbis);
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
