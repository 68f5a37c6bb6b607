/*
 * Brings creatures to spike rows and fire traps by hand and checks who is flagged for removal and
 * when. No map pass runs here: the tests call collidesWith, onCollision, step and trigger
 * themselves. Listeners are attached after a trap is built, so the recorded messages begin with
 * its first step or trigger.
 */
#include "objects/firetrap.h"
#include "objects/spike.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

#include "hazard_fixture.h"
#include "scene_fixture.h"
#include "zr_message/src/zr_messages.h"

namespace {

class SpikeTest : public zr_test::HazardFixture {};

TEST_F(SpikeTest, KillsOnlyOnItsInnerStretchAndOnlyKindsThatDoNotResist) {
    // The cases pin a deadly box that starts at x + 40 and is 80 narrower than the row, edges
    // included. For 300 it spans 40 to 260: a creature at 7 ends at 39 and lives, one at 291
    // starts at 259 and dies. For 64 the width is -16, so it covers 24 to 40; for 80 it is a line
    // at 40, which a creature at 72 still touches.
    struct Case {
        std::int32_t width;
        std::int32_t creatureX;
        const char* kind;
        bool dies;
    };
    // Creature boxes are 64 wide around the creature's x.
    const Case cases[] = {
        {300, 100, "quenvik", true},  {300, 7, "quenvik", false},   // the harmless left end
        {300, 291, "quenvik", true},  {300, 293, "quenvik", false}, // right end from x + 260
        {300, 100, "ghost", false},                                 // resists spikes
        {64, 8, "quenvik", true},     {64, 7, "quenvik", false},    // 64 wide: box from x + 40, 16 to the left
        {64, 56, "quenvik", true},    {64, 57, "quenvik", false},
        {80, 72, "quenvik", true},    {80, 73, "quenvik", false},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Spike* row = object<Spike>(0, 0, c.width);
        Quenvik* walker = creature(c.kind, c.creatureX, 150);
        const std::string label = std::to_string(c.width) + " wide, creature at " + std::to_string(c.creatureX);
        // A resisting creature may be spared by either call: collidesWith can refuse it, or
        // onCollision can leave its flag alone.
        if (row->collidesWith(*walker)) {
            row->onCollision(walker);
        }
        EXPECT_EQ(walker->removeFlag, c.dies) << label << " " << c.kind;
    }
}

TEST_F(SpikeTest, StandsAsARowOf30AndASwitchRemovesIt) {
    Spike* row = object<Spike>(100, 200, 300);
    EXPECT_FALSE(row->solid);
    EXPECT_EQ(text(row->engineEntity, "spine"), "spikes001");
    EXPECT_EQ(row->engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{250.0f, 330.0f, 50.0f}));
    EXPECT_EQ(row->shape->getX(), 140);
    EXPECT_EQ(row->shape->getY(), 300);
    row->trigger(0);
    EXPECT_TRUE(row->removeFlag);
}

class FiretrapTest : public zr_test::HazardFixture {
protected:
    Firetrap* trap(std::int32_t on, std::int32_t off) {
        Firetrap* made = object<Firetrap>(0, 0);
        made->on = on;
        made->off = off;
        return made;
    }
    zr_Entity* sparks(const Firetrap& t) { return manager().findEntityById(t.sparksId, root()); }
};

TEST_F(FiretrapTest, BuiltBurningWithItsSparksBelowTheFlame) {
    zr_test::HeardMessages heard;
    Firetrap* t = object<Firetrap>(100, 200);
    EXPECT_TRUE(t->solid);
    EXPECT_EQ(t->width, 20.0f);
    EXPECT_EQ(t->height, 160.0f);
    EXPECT_EQ(t->shape->getY(), 269);
    EXPECT_EQ(text(t->engineEntity, "spine"), "fire001");
    // The skeleton stands at the lower edge of the box, 269 + 160 = 429, and the sparks 15 above
    // that edge.
    EXPECT_EQ(t->engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{110.0f, 429.0f, 50.0f}));
    zr_Entity* effect = sparks(*t);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(text(effect, "zr_particle.name"), "sparks");
    EXPECT_EQ(effect->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{110.0f, 414.0f, 50.0f}));
    EXPECT_EQ(effect->getProperty("zr_particle.layer").getValue<std::uint32_t>(), 1u);
}

TEST_F(FiretrapTest, BurnsOnACycleOfLevelStepsWithSparksAsAWarningAndKillsOnlyInTheFlame) {
    Firetrap* t = trap(150, 150);
    zr_test::HeardMessages skeleton;
    skeleton.listenOn(t->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
    zr_test::HeardMessages effect;
    effect.listenOn(sparks(*t), {ZR_MESSAGE_PARTICLE_AMOUNT});
    Quenvik* victim = creature("quenvik", 0, 300);
    Quenvik* evil = creature("evil", 0, 300);

    // A cycle of 150 and 150 takes 300 steps: quiet, sparks alone from step 101, flame from 151,
    // both out at 300.
    std::vector<int> flameStarts;
    std::vector<int> flameEnds;
    std::vector<int> sparkChanges;
    int deadlySteps = 0;
    for (int step = 1; step <= 600; ++step) {
        const std::size_t heard = skeleton.messages.size();
        const std::size_t amounts = effect.messages.size();
        t->step();
        for (std::size_t i = heard; i < skeleton.messages.size(); ++i) {
            // Index i fits both lists because this listener hears only animation messages.
            const std::string name = skeleton.strings(ZR_MESSAGE_PLAY_ANIMATION, "name")[i];
            (name == "burn" ? flameStarts : flameEnds).push_back(step);
        }
        if (effect.messages.size() != amounts) {
            sparkChanges.push_back(step);
        }
        deadlySteps += t->collidesWith(*victim) ? 1 : 0;
        EXPECT_FALSE(t->collidesWith(*evil)) << "step " << step;
    }
    EXPECT_EQ(flameStarts, (std::vector<int>{151, 451}));
    EXPECT_EQ(flameEnds, (std::vector<int>{300, 600}));
    // A flame kills from its first step to the one before its end, 151 to 299, which is 149 steps.
    EXPECT_EQ(deadlySteps, 2 * 149);
    EXPECT_EQ(sparkChanges, (std::vector<int>{101, 300, 401, 600}));

    // The flame ends with the sparks at 0, after the warning's 1 in the same step.
    const auto& last = effect.messages.back();
    EXPECT_EQ(last.findArgument("amount")->value.getValue<double>(), 0.0);

    t->stepCount = 200; // in the flame
    t->step();
    ASSERT_TRUE(t->collidesWith(*victim));
    t->onCollision(victim);
    EXPECT_TRUE(victim->removeFlag);
}

TEST_F(FiretrapTest, ASwitchTurnsItOffAndOnWithoutResettingTheCycle) {
    Firetrap* t = trap(150, 150);
    zr_test::HeardMessages skeleton;
    skeleton.listenOn(t->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
    Quenvik* victim = creature("quenvik", 0, 300);
    for (int i = 0; i < 20; ++i) {
        t->step(); // quiet
    }
    t->trigger(0);
    EXPECT_FALSE(t->active);
    for (int i = 0; i < 180; ++i) {
        t->step(); // through its flame, silently
    }
    // The counter and burning run on while the trap is off: 20 + 180 steps give 200, inside the
    // flame of 151 to 299.
    EXPECT_EQ(t->stepCount, 200);
    EXPECT_TRUE(t->burning);
    EXPECT_FALSE(t->collidesWith(*victim));
    // Called without a contact, onCollision must itself spare the creature while the trap is off.
    t->onCollision(victim);
    EXPECT_FALSE(victim->removeFlag);
    // Switching on in mid-flame has to play "burn" at once, as the step that began the flame
    // passed in silence.
    t->trigger(5);
    EXPECT_TRUE(t->collidesWith(*victim));
    EXPECT_EQ(skeleton.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), (std::vector<std::string>{"off", "burn"}));
}

TEST_F(FiretrapTest, ACycleOfNoLengthLeavesTheTrapOffShowingItWithOneReport) {
    constexpr int most = std::numeric_limits<int>::max();
    constexpr int least = std::numeric_limits<int>::min();
    // The sums are 0, -5, a value below the int range, and -1, so the cycle length has to be
    // formed without overflowing int.
    for (const auto& [on, off] : std::vector<std::pair<int, int>>{{0, 0}, {-10, 5}, {least, least}, {most, least}}) {
        map->deleteObjects();
        Firetrap* t = trap(on, off);
        zr_test::HeardMessages skeleton;
        skeleton.listenOn(t->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
        zr_test::HeardMessages effect;
        effect.listenOn(sparks(*t), {ZR_MESSAGE_PARTICLE_AMOUNT});
        Quenvik* victim = creature("quenvik", 0, 300);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 10; ++i) {
            t->step();
        }
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(t->burning);
        EXPECT_FALSE(t->collidesWith(*victim));
        EXPECT_EQ(skeleton.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), std::vector<std::string>{"off"});
        ASSERT_EQ(effect.messages.size(), 1u);
        EXPECT_EQ(effect.messages.front().findArgument("amount")->value.getValue<double>(), 0.0);
        t->trigger(0);
        t->trigger(0);
        // The ten steps give one "off" and each trigger adds another, even the second, which
        // switches the trap on.
        EXPECT_EQ(skeleton.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), (std::vector<std::string>{"off", "off", "off"}))
            << "switched back on, it still never burns";
        EXPECT_NE(report.find("Firetrap at (0, 0)"), std::string::npos) << report;
        // The one report starts at index 0, so a search from index 1 finds only a repeated one.
        EXPECT_EQ(report.find("Firetrap", 1), std::string::npos) << "once: " << report;
    }
}

TEST_F(FiretrapTest, ItsSparksGoWithItAndAnEffectEndedFirstIsLeftAlone) {
    Firetrap* t = trap(2, 60);
    const std::uint32_t sparksId = t->sparksId;
    manager().deleteEntity(sparks(*t)); // the effect ended by itself
    manager().update();
    // A cycle is 62 steps here, so 130 steps take the trap through two full cycles with its effect
    // missing.
    for (int i = 0; i < 130; ++i) {
        t->step();
    }
    Firetrap* second = trap(150, 150);
    const std::uint32_t secondSparks = second->sparksId;
    map->deleteLevelObjects();
    manager().update();
    EXPECT_EQ(manager().findEntityById(sparksId, root()), nullptr);
    EXPECT_EQ(manager().findEntityById(secondSparks, root()), nullptr);
}

} // namespace
