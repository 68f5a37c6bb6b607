/*
 * Checks which sound file each object starts and when. Objects get a manager through the map, a
 * creature or their own field, and the tests act on them directly and then ask which files are
 * playing. The effects are long, so a sound is still playing when it is looked up; it must be
 * stopped before the next check or it would count again.
 */
#include "objects/bomb.h"
#include "objects/explosion.h"
#include "objects/firetrap.h"
#include "objects/key.h"
#include "objects/lock.h"
#include "objects/portal.h"
#include "objects/spawner.h"
#include "objects/trampoline.h"
#include "objects/trophy_entity.h"

#include "hazard_fixture.h"
#include "long_sound_effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A level with a sound manager whose effects are long test sounds.
class HazardSoundTest : public zr_test::HazardFixture {
protected:
    bool sounding(const char* file) const { return effects.playing().count(file) != 0; }

    zr_test::LongSoundEffects effects{dir.path() / "long_sounds"};
    // Taken from effects, so it must stay declared after it: members are initialised in order of
    // declaration.
    Soundmanager* sounds = &effects.sounds();
};

TEST_F(HazardSoundTest, TheFlameSoundsAtEachStartOnly) {
    Firetrap* trap = object<Firetrap>(0, 0);
    trap->on = 150;
    trap->off = 150;
    trap->sounds = sounds;
    std::vector<int> started;
    // The trap rests for 150 steps and burns for 150, so flames start at step 151 and 300 steps
    // later at 451. The next start, at 751, lies beyond the loop.
    for (int step = 1; step <= 600; ++step) {
        trap->step();
        if (sounding("firetrap.ogg")) {
            started.push_back(step);
            // Without this the long sound would still be playing at the next step and be recorded
            // as another start.
            effects.stopAll();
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
    // The order of the cases matters: the earlier touches leave the portal resting, and the last
    // case touches it in that state.
    for (const Case& c : cases) {
        effects.stopAll();
        Quenvik* touching = creature("quenvik", c.x, c.y);
        // The portal gets no manager here; the creature that touches it carries one.
        touching->sounds = sounds;
        if (portal->collidesWith(*touching)) {
            portal->onCollision(touching); // sets the rest after a carry
        }
        EXPECT_EQ(sounding("portal.ogg"), c.sounds) << c.where;
    }
    EXPECT_TRUE(portal->cooldown.isRunning());
}

TEST_F(HazardSoundTest, EachObjectPlaysItsOwnSound) {
    // Set before the cases run, because they create their own creatures and objects on this map.
    map->sounds = sounds; // and the creatures added from now on
    struct Case {
        const char* what;
        std::function<void(std::int32_t x)> act; // at x, far from the other cases
        std::set<std::string> played;
    };
    const Case cases[] = {
        {"a key picked up", [this](std::int32_t x) { object<Key>(x, 0, 1)->onCollision(creature("quenvik", x, 0)); },
         {"get_key.ogg"}},
        {"a lock opened by its key",
         [this](std::int32_t x) {
             // The carrier holds key 2 for lock 2, so collidesWith both opens the lock and reports
             // no obstacle. The sound comes from that query, with no call to onCollision.
             Quenvik* carrier = creature("quenvik", x, 0);
             carrier->setCarried(object<Key>(x, 0, 2));
             EXPECT_FALSE(object<Lock>(x, 0, 2)->collidesWith(*carrier));
         },
         {"lock.ogg"}},
        {"a lock touched without its key",
         [this](std::int32_t x) { EXPECT_TRUE(object<Lock>(x, 0, 3)->collidesWith(*creature("quenvik", x, 0))); }, {}},
        {"a bomb going off",
         [this](std::int32_t x) {
             auto* bomb = object<Bomb>(map.get());
             bomb->setPosition(x, 0);
             bomb->trigger(0);
         },
         {"explosion.ogg"}},
        {"an explosion", [this](std::int32_t x) { object<Explosion>(static_cast<float>(x), 0.0f, 10.0, 10.0, map.get()); },
         {"explosion.ogg"}},
        {"a spawner touched",
         [this](std::int32_t x) { object<Spawner>(x, 0, map.get())->onCollision(creature("quenvik", x, 0)); },
         {"bark_1.ogg"}},
        {"a trampoline under a leader",
         [this](std::int32_t x) { object<Trampoline>(x, 0, 10.0)->onCollision(creature("quenvik", x, 0, true)); },
         {"trampoline.ogg"}},
        {"a trampoline under a follower",
         [this](std::int32_t x) { object<Trampoline>(x, 0, 10.0)->onCollision(creature("quenvik", x, 0)); }, {}},
        {"a trophy collected",
         [this](std::int32_t x) {
             // The trophy pointer is empty, so this also shows that collecting plays its sound
             // without a trophy behind it.
             auto* trophy = new TrophyEntity(x, 0, std::shared_ptr<Trophy>());
             map->entities.push_back(trophy);
             trophy->onCollision(creature("quenvik", x, 0));
         },
         {"trophy.ogg"}},
    };
    std::int32_t x = 0;
    for (const Case& c : cases) {
        // Objects of earlier cases stay on the map, so each case moves on by 1000 units, starting
        // at x 1000.
        c.act(x += 1000);
        // Compares the whole set, so an extra sound fails as well, and an empty set demands
        // silence.
        EXPECT_EQ(effects.playing(), c.played) << c.what;
        effects.stopAll();
    }
}

} // namespace
