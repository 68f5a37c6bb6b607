#pragma once

#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "vexl/sound.h"
#include "vexl/sound_file.h"

namespace vexl {

// The OpenAL device and context, opened by the first sound operation and
// closed at process exit, with every sound started and not yet pruned.
class Audio {
public:
    // Throws "Could not open audio device." or "Could not create audio context.".
    Audio();
    // Deletes every source and buffer, then closes the context and the device.
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    std::vector<std::shared_ptr<Sound>> sounds;  // in the order they were started
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

// The audio object; the first call opens the device, and a failing call is
// tried again by the next.
Audio& getAudio();

// File names are relative to the working directory and read with the asset
// prefix in front. Every file is decoded once, at its first use, and cached
// under the name as passed; a file that fails is not cached.
SoundFile& getSoundFile(const std::string& filename);
void play(const std::string& filename);
void loop(const std::string& filename);
void stop(const std::string& filename);
bool isPlaying(const std::string& filename);
void loadSound(const std::string& filename);

// Master volume (initially 1): applied to the last sound of every cached file
// now and to every sound started later.
void setVolume(float volume);
float getVolume();
// Pitch of the last sound of every cached file; not kept for later sounds.
void setPitch(float pitch);

} // namespace vexl
