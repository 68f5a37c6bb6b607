#include "objects/firetrap.h"
#include "objects/portal.h"

#include "game/soundmanager.h"
#include "hazard_fixture.h"
#include "ogg_files.h"

#include "zr_resource/src/zr_resource.h"

#include <vexl/audio.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A level with the sound manager's effects loaded from long test sounds, so a
// started sound still plays when the test looks.
class HazardSoundTest : public zr_test::HazardFixture {
protected:
    HazardSoundTest() {
        std::string list;
        for (const char* file : {"bark_1.ogg", "button.ogg", "die.ogg", "explosion.ogg", "firetrap.ogg", "get_key.ogg",
                                 "jump.ogg", "jump_fat.ogg", "jump_inverse.ogg", "jump_small.ogg", "levelcomplete.ogg",
                                 "levellost.ogg", "lock.ogg", "perfect.ogg", "portal.ogg", "powerup.ogg", "switch.ogg",
                                 "trampoline.ogg", "trophy.ogg"}) {
            testsounds::writeOgg((dir.path() / file).string(), 1, 11025, 11025 * 4);
            list += std::string("<SFX fileName=\"") + file + "\"/>";
        }
        // The level's resources stay; the effects come from a list of their own.
        dir.write("resources.xml", "<Resources>" + list + "</Resources>");
        zr_Resource* level = zr_Resource::instance;
        soundResources = std::make_unique<zr_Resource>();
        zr_Resource::instance = soundResources.get();
        soundResources->loadResourceList();
        sounds = std::make_unique<Soundmanager>();
        zr_Resource::instance = level;
        sounds->init(musicMuted, effectsMuted, musicVolume, kinds);
    }
    ~HazardSoundTest() override {
        vexl::stop("firetrap.ogg");
        vexl::stop("portal.ogg");
    }

    std::unique_ptr<zr_Resource> soundResources;
    std::unique_ptr<Soundmanager> sounds;
    bool musicMuted = false;
    bool effectsMuted = false;
    std::int32_t musicVolume = 100;
};

TEST_F(HazardSoundTest, TheFlameSoundsAtEachStartOnly) {
    Firetrap* trap = object<Firetrap>(0, 0);
    trap->on = 150;
    trap->off = 150;
    trap->sounds = sounds.get();
    std::vector<int> started;
    for (int step = 1; step <= 600; ++step) {
        trap->step();
        if (vexl::isPlaying("firetrap.ogg")) {
            started.push_back(step);
            vexl::stop("firetrap.ogg");
        }
    }
    EXPECT_EQ(started, (std::vector<int>{151, 451}));
}

TEST_F(HazardSoundTest, APortalSoundsAtEveryTouchOfEitherEndEvenWhileItRests) {
    Portal* portal = object<Portal>(0, 0, 1000, 200);
    struct Case {
        const char* where;
        double x, y;
        bool sounds;
    };
    const Case cases[] = {
        {"first end", 10, 10, true}, {"second end", 1010, 210, true}, {"away", 500, 500, false},
        {"first end, resting", 10, 10, true}};
    for (const Case& c : cases) {
        vexl::stop("portal.ogg");
        Quenvik* touching = creature("quenvik", c.x, c.y);
        touching->sounds = sounds.get();
        if (portal->collidesWith(*touching)) {
            portal->onCollision(touching); // sets the rest after a carry
        }
        EXPECT_EQ(vexl::isPlaying("portal.ogg"), c.sounds) << c.where;
    }
    EXPECT_TRUE(portal->cooldown.isRunning());
}

} // namespace
