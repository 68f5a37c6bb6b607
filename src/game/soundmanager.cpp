/*
 * Plays effects by number and one piece of music at a time. The constructor fetches the effects,
 * and init then links the mute flags, the music volume and the creature kinds that live elsewhere.
 * Jump sounds take a detour: kinds collect them as pending, and update plays them once per step.
 * The last music asked for is remembered by name even while silenced, which is what lets
 * toggleMusic resume it.
 */
#include "game/soundmanager.h"

#include "config/config.h"
#include "game/game.h"

#include "zr_engine/src/zr_audio.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/loop.h>

#include <utility>

namespace {

// Effect ids and their sounds; every other id of the table is empty.
constexpr std::pair<std::int32_t, const char*> effectTable[] = {
    {1, "jump.ogg"},      {4, "portal.ogg"},         {5, "die.ogg"},         {51, "bark_1.ogg"},
    {6, "jump.ogg"},      {9, "portal.ogg"},         {10, "jump.ogg"},       {13, "portal.ogg"},
    {14, "jump_fat.ogg"}, {17, "portal.ogg"},        {18, "jump_inverse.ogg"}, {21, "portal.ogg"},
    {22, "jump.ogg"},     {25, "portal.ogg"},        {26, "jump_small.ogg"}, {29, "portal.ogg"},
    {30, "jump.ogg"},     {33, "portal.ogg"},        {35, "trophy.ogg"},     {36, "get_key.ogg"},
    {37, "powerup.ogg"},  {39, "explosion.ogg"},     {40, "firetrap.ogg"},   {41, "portal.ogg"},
    {42, "lock.ogg"},     {43, "portal.ogg"},        {44, "bark_1.ogg"},     {45, "switch.ogg"},
    {46, "trampoline.ogg"}, {48, "levelcomplete.ogg"}, {49, "levellost.ogg"}, {50, "button.ogg"},
    {52, "perfect.ogg"},
};

constexpr std::uint32_t jumpSoundLimit = 3;

} // namespace

Soundmanager::Soundmanager() {
    for (const auto& [id, name] : effectTable) {
        loadEffect(id, name);
    }
}

void Soundmanager::init() {
    Game& game = Game::instance();
    init(game.config->bgm_muted, game.config->sfx_muted, game.config->bgm_volume, game.quenvikTypes);
}

// Keeps pointers to all four arguments, so they must outlive their use here.
void Soundmanager::init(bool& musicMuted, bool& effectsMuted, std::int32_t& musicVolume, QuenvikTypeMap& kindMap) {
    bgmMuted = &musicMuted;
    sfxMuted = &effectsMuted;
    bgmVolume = &musicVolume;
    kinds = &kindMap;
}

void Soundmanager::playSound(std::int32_t id, std::uint32_t limit) {
    playEffect(id, limit);
}

void Soundmanager::playEffect(std::int32_t id, std::uint32_t limit) {
    // The range test has to come before the index; an id in range without a table entry has no
    // effect and is ignored.
    if (id < 0 || id >= effectCount || !effects[static_cast<std::size_t>(id)]) {
        return;
    }
    if (sfxMuted && *sfxMuted) {
        return;
    }
    const zr_AudioResource& effect = *effects[static_cast<std::size_t>(id)];
    // A sound still playing is not started again, whatever the limit.
    if (effect.limitCounter >= limit || zr_Audio::isPlaying(effect)) {
        return;
    }
    zr_Audio::play(effect);
}

void Soundmanager::update() {
    if (!kinds) {
        return;
    }
    for (auto& [name, kind] : *kinds) {
        // Four pending jumps of one kind make one request, and the count drops to 0 even if the
        // effect is muted, so no backlog sounds later.
        if (kind.pendingJumpSounds > 0) {
            playSound(kind.jump1Sound, jumpSoundLimit);
            kind.pendingJumpSounds = 0;
        }
    }
}

bool Soundmanager::musicSilenced() const {
    // Reads bgmMuted without a null test, so init must have run before music is started.
    return *bgmMuted || (bgmVolume && *bgmVolume <= 0);
}

void Soundmanager::forgetMusic() {
    if (music) {
        zr_Audio::stop(*music);
        music = nullptr;
    }
}

void Soundmanager::playMusic(const std::string& fileName) {
    // Stored before any early return, so a track refused while muted can still start on unmuting.
    musicName = fileName;
    // Asking for the current track again lets it play on instead of restarting it.
    if (music && music->name == fileName) {
        return;
    }
    forgetMusic();
    // Decoding a piece of music takes a while: a game that is ending does without.
    if (musicSilenced() || vexl::quitPending()) {
        return;
    }
    zr_Resource::instance->getSound(fileName, music);
    zr_Audio::play(*music);
}

void Soundmanager::stopMusic() {
    forgetMusic();
}

bool Soundmanager::toggleMusic() {
    *bgmMuted = !*bgmMuted;
    if (*bgmMuted) {
        // Drops the track rather than pausing it; unmuting fetches it again by name and plays it
        // anew.
        forgetMusic();
    } else if (!musicName.empty()) {
        // Nothing asked for yet: there is no music to resume.
        playMusic(musicName);
    }
    return *bgmMuted;
}

bool Soundmanager::toggleEffects() {
    if (!sfxMuted) {
        return false;
    }
    *sfxMuted = !*sfxMuted;
    return *sfxMuted;
}

void Soundmanager::loadEffect(std::int32_t id, const std::string& resourceName) {
    if (id < 0 || id >= effectCount) {
        return;
    }
    zr_Resource::instance->getSound(resourceName, effects[static_cast<std::size_t>(id)]);
}

void Soundmanager::onResourceLoaded(zr_BaseResource* resource) {
    // Records of every kind share this interface: only a known sound is played.
    if (!resource || !zr_Resource::instance) {
        return;
    }
    zr_AudioResource* sound = zr_Resource::instance->findSound(resource->name);
    // A record of another kind may carry the same name, so the pointers must match, not just the
    // names.
    if (sound == resource) {
        zr_Audio::play(*sound);
    }
}
