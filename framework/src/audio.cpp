#include "vexl/audio.h"

#include <stdexcept>
#include <unordered_map>

#include "vexl/assets.h"

namespace vexl {

namespace {

float masterVolume = 1.0f;

// Never destroyed on its own: the audio object empties it at exit while the
// context still exists, so every source and buffer goes before the device.
std::unordered_map<std::string, std::shared_ptr<SoundFile>>& soundCache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<SoundFile>>();
    return *cache;
}

} // namespace

Audio::Audio() {
    device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        throw std::runtime_error("Could not open audio device.");
    }
    context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        throw std::runtime_error("Could not create audio context.");
    }
    alcMakeContextCurrent(context);
}

Audio::~Audio() {
    sounds.clear();
    soundCache().clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

Audio& getAudio() {
    // A constructor that throws leaves nothing behind; the next call tries again.
    static Audio audio;
    return audio;
}

SoundFile& getSoundFile(const std::string& filename) {
    getAudio();
    auto& cache = soundCache();
    const auto found = cache.find(filename);
    if (found != cache.end()) {
        return *found->second;
    }
    auto file = std::make_shared<SoundFile>(getPrefix() + filename);
    return *cache.emplace(filename, std::move(file)).first->second;
}

void play(const std::string& filename) { getSoundFile(filename).play(); }
void loop(const std::string& filename) { getSoundFile(filename).loop(); }
void stop(const std::string& filename) { getSoundFile(filename).stop(); }
bool isPlaying(const std::string& filename) { return getSoundFile(filename).isPlaying(); }
void loadSound(const std::string& filename) { getSoundFile(filename); }

void setVolume(float volume) {
    for (auto& [name, file] : soundCache()) {
        file->setVolume(volume);
    }
    masterVolume = volume;
}

float getVolume() { return masterVolume; }

void setPitch(float pitch) {
    for (auto& [name, file] : soundCache()) {
        file->setPitch(pitch);
    }
}

} // namespace vexl
