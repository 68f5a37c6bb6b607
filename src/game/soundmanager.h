#pragma once

#include "quenvik/quenvik_types.h"
#include "zr_resource/src/zr_resource_callback_interface.h"

#include <array>
#include <cstdint>
#include <string>

struct zr_AudioResource;

// The game's sound effects by small integer id (0 and empty slots play
// nothing) and the one music file playing at a time. The effect records come
// from the resource manager (zr_Resource::instance) and play through zr_Audio.
// Once bound, the player's mute flags and music volume decide what starts.
// Main thread only.
class Soundmanager : public zr_ResourceCallbackInterface {
public:
    static constexpr std::int32_t effectCount = 53;

    // Fills the effect table. A sound name missing from the resource list
    // throws the resource manager's std::runtime_error.
    Soundmanager();
    // Stops nothing and releases no resource: both outlive the game's last frame.
    ~Soundmanager() override = default;
    Soundmanager(const Soundmanager&) = delete;
    Soundmanager& operator=(const Soundmanager&) = delete;

    // Binds the Game's configuration (mute flags, music volume) and creature
    // kinds; the Game must outlive the sound manager's use.
    void init();
    // The same with the values given; all must outlive the sound manager's use.
    void init(bool& musicMuted, bool& effectsMuted, std::int32_t& musicVolume, QuenvikTypeMap& kinds);

    // Plays the effect unless the id is out of range or names no sound.
    void playSound(std::int32_t id, std::uint32_t limit);
    // As playSound; also nothing when the effects are muted, when the record's
    // play count has reached limit, or when its sound still plays (so one
    // sound never overlaps itself, whichever id started it).
    void playEffect(std::int32_t id, std::uint32_t limit);
    // Once per level step: one jump sound (limit 3) per kind that collected
    // jumps, however many; clears every kind's collected jumps.
    void update();

    // Remembers the music asked for. The same music keeps playing without a
    // restart; another replaces it. Muted music (or volume 0) starts nothing.
    // Throws the resource manager's std::runtime_error for an unknown name.
    void playMusic(const std::string& fileName);
    void stopMusic();
    // Flip the mute flag and return its new value. Unmuting the music starts
    // the music last asked for from its beginning; muting stops it.
    bool toggleMusic();
    bool toggleEffects();

    // Slot id takes the audio resource of that name (out-of-range ids are ignored).
    void loadEffect(std::int32_t id, const std::string& resourceName);

    // The sound manager never registers for resource events; a delivered audio
    // record would be played.
    void onResourceLoadStarted(zr_BaseResource*) override {}
    void onResourceUnload(zr_BaseResource*) override {}
    void onResourceLoaded(zr_BaseResource* resource) override;
    void onResourceUnloaded(zr_BaseResource*) override {}
    void onResourceLoadFailed(zr_BaseResource*) override {}

private:
    bool musicSilenced() const;
    void forgetMusic();

    bool ownMusicMuted = false; // stands in until init binds the configuration's flag
    bool* bgmMuted = &ownMusicMuted;
    bool* sfxMuted = nullptr;
    std::int32_t* bgmVolume = nullptr;
    std::string musicName;
    QuenvikTypeMap* kinds = nullptr;
    zr_AudioResource* music = nullptr;
    std::array<zr_AudioResource*, effectCount> effects{};
};
