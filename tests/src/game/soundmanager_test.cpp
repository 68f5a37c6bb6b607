/*
 * Runs Soundmanager against real audio playback, with generated sound files in a temporary folder,
 * and observes which files play and how many sounds are active. The fixture writes the files and
 * their resource list, loads them and publishes the resource manager through its global instance;
 * each test then creates its own Soundmanager. Mute flags, volume and kinds belong to the fixture
 * and are handed over by init. The last test uses the shipped data folder instead.
 */
#include "game/soundmanager.h"

#include "engine_test_support.h"
#include "ogg_files.h"

#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/assets.h>
#include <vexl/audio.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> effectFiles = {
    "bark_1.ogg",  "button.ogg",  "die.ogg",     "explosion.ogg",  "firetrap.ogg",      "get_key.ogg",
    "jump.ogg",    "jump_fat.ogg", "jump_inverse.ogg", "jump_small.ogg", "levelcomplete.ogg", "levellost.ogg",
    "lock.ogg",    "perfect.ogg", "portal.ogg",  "powerup.ogg",    "switch.ogg",        "trampoline.ogg",
    "trophy.ogg",
};
const std::vector<std::string> musicFiles = {"menu.ogg", "game1.ogg"};

// The resource manager over a folder of long sounds, so that a started sound
// still plays when the test looks.
class SoundmanagerTest : public ::testing::Test {
protected:
    SoundmanagerTest() {
        std::string list;
        for (const auto& file : effectFiles) {
            // 44100 samples at 11025 per second make four seconds, longer than a test needs
            // between start and check.
            testsounds::writeOgg((folder.path() / file).string(), 1, 11025, 11025 * 4);
            list += "<SFX fileName=\"" + file + "\"/>";
        }
        for (const auto& file : musicFiles) {
            testsounds::writeOgg((folder.path() / file).string(), 1, 11025, 11025 * 4);
            list += "<SFX fileName=\"" + file + "\" loop=\"1\"/>";
        }
        // The list and the files it names must exist, and the prefix must point to the folder,
        // before the list is loaded.
        folder.write("resources.xml", "<Resources>" + list + "</Resources>");
        vexl::setPrefix(folder.path().string() + "/");
        resources = std::make_unique<zr_Resource>();
        resources->loadResourceList();
        zr_Resource::instance = resources.get();
    }
    ~SoundmanagerTest() override {
        // Sounds stop while their resources still exist, and the global pointer is cleared before
        // the manager it points to is destroyed. The folder is a member, so it outlives this body.
        stopAll();
        zr_Resource::instance = nullptr;
        resources.reset();
        vexl::setPrefix("");
    }

    static void stopAll() {
        for (const auto& files : {effectFiles, musicFiles}) {
            for (const auto& file : files) {
                vexl::stop(file);
            }
        }
    }
    // Works by file name, so two overlapping copies of one file would look like one; playingSounds
    // counts the single sounds for that case.
    static std::set<std::string> playingFiles() {
        std::set<std::string> playing;
        for (const auto& files : {effectFiles, musicFiles}) {
            for (const auto& file : files) {
                if (vexl::isPlaying(file)) {
                    playing.insert(file);
                }
            }
        }
        return playing;
    }
    // Counts every active sound in the engine, so tests compare it with a value taken beforehand
    // instead of with zero.
    static std::size_t playingSounds() {
        std::size_t playing = 0;
        for (const auto& sound : vexl::getAudio().sounds) {
            playing += sound->isPlaying() ? 1 : 0;
        }
        return playing;
    }

    zr_test::TempWorkingDir folder;
    std::unique_ptr<zr_Resource> resources;
    // The manager works on these variables themselves: toggles write the flags back, and changes
    // to volume and kinds after init take effect. They must outlive any manager that was given
    // them.
    bool musicMuted = false;
    bool effectsMuted = false;
    std::int32_t musicVolume = 100;
    QuenvikTypeMap kinds;
};

TEST_F(SoundmanagerTest, EachIdPlaysItsSoundAndOthersPlayNothing) {
    Soundmanager sounds;
    // Several ids share a file, and the gaps, such as 2, 3 and 47, are ids that must stay silent.
    const std::map<std::int32_t, std::string> table = {
        {1, "jump.ogg"},       {4, "portal.ogg"},       {5, "die.ogg"},           {6, "jump.ogg"},
        {9, "portal.ogg"},     {10, "jump.ogg"},        {13, "portal.ogg"},       {14, "jump_fat.ogg"},
        {17, "portal.ogg"},    {18, "jump_inverse.ogg"}, {21, "portal.ogg"},      {22, "jump.ogg"},
        {25, "portal.ogg"},    {26, "jump_small.ogg"},  {29, "portal.ogg"},       {30, "jump.ogg"},
        {33, "portal.ogg"},    {35, "trophy.ogg"},      {36, "get_key.ogg"},      {37, "powerup.ogg"},
        {39, "explosion.ogg"}, {40, "firetrap.ogg"},    {41, "portal.ogg"},       {42, "lock.ogg"},
        {43, "portal.ogg"},    {44, "bark_1.ogg"},      {45, "switch.ogg"},       {46, "trampoline.ogg"},
        {48, "levelcomplete.ogg"}, {49, "levellost.ogg"}, {50, "button.ogg"},     {51, "bark_1.ogg"},
        {52, "perfect.ogg"},
    };
    // Starts below zero and ends past effectCount, so ids outside the valid range are tried as
    // well.
    for (std::int32_t id = -2; id <= Soundmanager::effectCount + 1; ++id) {
        // Without this a file still playing from an earlier id would hide whether the current id
        // starts it.
        stopAll();
        sounds.playSound(id, 1);
        const auto entry = table.find(id);
        const std::set<std::string> expected =
            entry == table.end() ? std::set<std::string>{} : std::set<std::string>{entry->second};
        EXPECT_EQ(playingFiles(), expected) << "id " << id;
    }
}

TEST_F(SoundmanagerTest, AnEffectNeverOverlapsItselfAndRespectsItsLimit) {
    Soundmanager sounds;
    const std::size_t before = playingSounds();
    sounds.playSound(51, 1);
    // Ids 51 and 44 name the same file, so the check for a running sound goes by the sound and not
    // by the id.
    sounds.playSound(44, 1); // the same "bark_1.ogg" still plays
    sounds.playSound(51, 1);
    EXPECT_EQ(playingSounds(), before + 1);

    // The record's play count is compared with the limit.
    resources->findSound("lock.ogg")->limitCounter = 2;
    // With the count at 2, a limit of 2 is already reached and only 3 lets the sound start: the
    // count must be below the limit. A limit of 0 blocks it too, so 0 does not mean unlimited.
    for (const auto& [limit, plays] : std::vector<std::pair<std::uint32_t, bool>>{{0, false}, {2, false}, {3, true}}) {
        vexl::stop("lock.ogg");
        sounds.playSound(42, limit);
        EXPECT_EQ(vexl::isPlaying("lock.ogg"), plays) << "limit " << limit;
    }
}

TEST_F(SoundmanagerTest, MusicSwitchesOnlyForAnotherFile) {
    Soundmanager sounds;
    const std::size_t before = playingSounds();
    sounds.playMusic("menu.ogg");
    // Asking for the track that already plays neither adds a second copy nor ends the first.
    sounds.playMusic("menu.ogg");
    EXPECT_EQ(playingSounds(), before + 1);
    EXPECT_EQ(playingFiles(), std::set<std::string>{"menu.ogg"});

    sounds.playMusic("game1.ogg");
    EXPECT_EQ(playingFiles(), std::set<std::string>{"game1.ogg"});

    sounds.stopMusic();
    // A second stop with no music playing must be harmless.
    sounds.stopMusic();
    EXPECT_TRUE(playingFiles().empty());
    EXPECT_THROW(sounds.playMusic("nothing.ogg"), std::runtime_error);
}

TEST_F(SoundmanagerTest, MuteFlagsAndVolumeGateWhatStarts) {
    Soundmanager sounds;
    musicMuted = true;
    sounds.init(musicMuted, effectsMuted, musicVolume, kinds);
    // The toggles return the new muted state, so false means that music is now on.
    EXPECT_FALSE(sounds.toggleMusic()); // nothing asked for yet: unmuting starts nothing
    EXPECT_TRUE(playingFiles().empty());
    sounds.playMusic("menu.ogg");
    EXPECT_EQ(playingFiles(), std::set<std::string>{"menu.ogg"});

    EXPECT_TRUE(sounds.toggleMusic());
    EXPECT_TRUE(musicMuted);
    EXPECT_TRUE(playingFiles().empty());
    // While muted, a request only replaces the remembered track. Unmuting then starts game1.ogg,
    // not the menu.ogg that was playing before.
    sounds.playMusic("game1.ogg"); // remembered, not started
    EXPECT_TRUE(playingFiles().empty());
    EXPECT_FALSE(sounds.toggleMusic());
    EXPECT_EQ(playingFiles(), std::set<std::string>{"game1.ogg"});

    EXPECT_TRUE(sounds.toggleEffects());
    EXPECT_TRUE(effectsMuted);
    sounds.playSound(1, 1);
    // Asks for one file instead of comparing the whole set, because game1.ogg is still playing.
    EXPECT_FALSE(vexl::isPlaying("jump.ogg"));
    EXPECT_FALSE(sounds.toggleEffects());
    sounds.playSound(1, 1);
    EXPECT_TRUE(vexl::isPlaying("jump.ogg"));

    sounds.stopMusic();
    stopAll();
    // Changed after init without telling the manager; at volume 0 the music is not started at all.
    musicVolume = 0;
    sounds.playMusic("menu.ogg");
    EXPECT_TRUE(playingFiles().empty());
}

TEST_F(SoundmanagerTest, UpdatePlaysOneJumpPerKindAndClearsEveryCount) {
    Soundmanager sounds;
    sounds.init(musicMuted, effectsMuted, musicVolume, kinds);
    // kind -> (jump1 sound id, collected jumps)
    const std::map<std::string, std::pair<std::int32_t, std::int32_t>> setup = {
        {"a_normal", {1, 10}}, {"b_silent", {0, 4}},  {"c_empty_slot", {2, 1}},
        {"d_out_of_range", {99, 1}}, {"e_negative", {-1, 1}}, {"f_idle", {14, 0}},
    };
    // The kinds are filled in after init, so update has to read the map as it is now.
    for (const auto& [name, values] : setup) {
        kinds[name].jump1Sound = values.first;
        kinds[name].pendingJumpSounds = values.second;
    }
    const std::size_t before = playingSounds();
    sounds.update();
    EXPECT_EQ(playingSounds(), before + 1);
    EXPECT_EQ(playingFiles(), std::set<std::string>{"jump.ogg"});
    // Counts are cleared even where nothing could be played; otherwise they would pile up from
    // update to update.
    for (const auto& [name, kind] : kinds) {
        EXPECT_EQ(kind.pendingJumpSounds, 0) << name;
    }
}

// The shipped resource list holds every sound of the table and the music.
TEST(SoundmanagerDataTest, ShippedResourceListHasEverySound) {
    // The working directory belongs to the whole process, so it is saved here and restored at the
    // end.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR); // the game runs in its data folder
    {
        zr_Resource resources;
        resources.loadResourceList();
        zr_Resource::instance = &resources;
        // playMusic throws for a file the list does not hold. The macro catches that, so the
        // global pointer and the directory are still reset below.
        EXPECT_NO_THROW({
            Soundmanager sounds;
            sounds.playMusic("menu.ogg");
            sounds.playMusic("game1.ogg");
            sounds.stopMusic();
        });
        zr_Resource::instance = nullptr;
    }
    std::filesystem::current_path(previous);
}

} // namespace
