#include "quenvik/quenvik.h"

#include "game/game.h"
#include "map/map.h"
#include "level_fixture.h"
#include "scene_fixture.h"
#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_message/src/zr_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A level outside a game, its default bounds (top 3500, bottom 10500), an
// engine clock of the test's own and a ground whose top edge lies at y = 4300.
class QuenvikMotionTest : public zr_test::LevelFixture {
protected:
    QuenvikMotionTest() {
        addBody(new zr_CollisionChainComponent, 0, 0, {{-3000, 4300}, {-3000, 4500}, {3000, 4500}, {3000, 4300}},
                [](zr_Entity& ground) {
                    ground.setProperty("b2body_type", zr_PropertyValue(std::int32_t{0}));
                    ground.setProperty("collision_category", zr_PropertyValue(std::uint32_t{0x8000}));
                });
    }
    ~QuenvikMotionTest() override { creatures.clear(); }

    // A creature in the herd whose spawn animation has completed.
    Quenvik& make(const std::string& kind, bool leader = false, float x = 0, float y = 4000) {
        creatures.push_back(std::make_unique<Quenvik>(kinds.at(kind), map.get(), statistics.get(), nullptr));
        Quenvik& creature = *creatures.back();
        creature.setLeader(leader);
        creature.setPosition(x, y);
        creature.setAnimationState(Quenvik::stateSpawn);
        creature.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_COMPLETE, false));
        creature.joined = true;
        return creature;
    }
    // What the physics side reports for the creature's body.
    static void report(Quenvik& creature, float vx, float vy, bool grounded) {
        creature.engineEntity->setProperty("velocity", zr_PropertyValue(zr_Vector2{vx, vy}));
        creature.engineEntity->setProperty("grounded", zr_PropertyValue(grounded));
    }
    std::size_t particles(const std::string& name) {
        std::size_t count = 0;
        for (zr_Entity* effect : manager().findEntitiesByType("zr_particle")) {
            count += effect->getProperty("zr_particle.name").getValue<std::string>() == name ? 1 : 0;
        }
        return count;
    }

    zr_test::ManualEngineClock clock;
    std::vector<std::unique_ptr<Quenvik>> creatures;
};

TEST_F(QuenvikMotionTest, FadeLowersOnlyTheAlphaByteToZero) {
    Quenvik& creature = make("quenvik");
    creature.tint = 0x11223344u;
    creature.fadeTime = creature.fadeDuration = 1.0;
    creature.step();
    EXPECT_EQ(creature.tint, 0x112233FAu); // 59/60 of 255, truncated
    EXPECT_EQ(creature.engineEntity->getProperty("colour").getValue<std::uint32_t>(), 0x112233FAu);
    for (int i = 0; i < 60; ++i) {
        creature.step();
    }
    EXPECT_EQ(creature.tint, 0x11223300u);
}

TEST_F(QuenvikMotionTest, MotionChoosesTheAnimationStateOnceTheGraceTimeIsOver) {
    struct Case {
        float vx, vy;
        bool grounded;
        bool graceOver;
        std::int32_t state;
        double speed; // animationSpeed afterwards; 0 when untouched
    };
    const Case cases[] = {
        {0, -20, false, true, Quenvik::stateJump, 0},
        {0, 20, false, true, Quenvik::stateFall, 21.0 / 250},
        {0, 20, false, false, Quenvik::stateIdle, 0}, // just left a ledge: keeps its state
        {300, 0, true, true, Quenvik::stateWalk, 301.0 / 250},
        {-600, 0, true, true, Quenvik::stateRun, 601.0 / 250},
        {80, 0, true, true, Quenvik::stateIdle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vx " << c.vx << " vy " << c.vy << " grace over " << c.graceOver);
        Quenvik& creature = make("quenvik");
        creature.animationState = Quenvik::stateIdle;
        creature.groundGraceTimer.reset(true);
        if (c.graceOver) {
            clock.advanceMs(100);
        }
        report(creature, c.vx, c.vy, c.grounded);
        creature.step();
        EXPECT_EQ(creature.animationState, c.state);
        EXPECT_DOUBLE_EQ(creature.animationSpeed, c.speed);
        EXPECT_EQ(creature.airborne, !c.grounded);
        EXPECT_EQ(creature.getVelocity().x, c.vx);
        EXPECT_EQ(creature.previousVelocityX, c.vx);
    }
}

TEST_F(QuenvikMotionTest, BreathingReversesAtItsBoundsExceptForTheBreathlessKinds) {
    for (const char* kind : {"quenvik", "wheelie", "dandrik"}) {
        SCOPED_TRACE(kind);
        Quenvik& creature = make(kind);
        creature.breathStep = 0.006;
        for (int i = 0; i < 13; ++i) {
            creature.step();
        }
        const bool breathes = std::string(kind) == "quenvik";
        EXPECT_NEAR(creature.breathScale, breathes ? 1.078 : 1.0, 1e-9);
        EXPECT_EQ(creature.breathStep, breathes ? -0.006 : 0.006);
    }
}

// The level tests the creature's shape, which follows its position when it is steered.
TEST_F(QuenvikMotionTest, LeavingTheBoundsOrBeingCrushedKills) {
    struct Case {
        float y;
        bool crushed;
        bool dies;
    };
    for (const Case c : {Case{4000, false, false}, Case{20000, false, true}, Case{4000, true, true}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " crushed " << c.crushed);
        Quenvik& creature = make("quenvik", false, 0, c.y);
        creature.engineEntity->setProperty("crushed", zr_PropertyValue(c.crushed));
        const std::int32_t killed = statistics->quenviks_killed;
        creature.step();
        EXPECT_EQ(creature.removeFlag, c.dies);
        EXPECT_EQ(statistics->quenviks_killed - killed, c.dies ? 1 : 0);
    }
}

TEST_F(QuenvikMotionTest, OutsideTheHerdOneSleepEffectFollowsUntilItJoins) {
    Quenvik& creature = make("quenvik", false, 100, 4000);
    creature.joined = false;
    creature.step();
    creature.step();
    ASSERT_EQ(particles("sleep"), 1u);
    ASSERT_NE(creature.sleepEffect, nullptr);
    creature.engineEntity->setProperty("position", zr_PropertyValue(zr_Vector3{250, 4100, 40}));
    creature.step();
    EXPECT_EQ(creature.sleepEffect->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{250, 4100, 50}));
    EXPECT_EQ(creature.sleepEffect->getProperty("zr_particle.position").getValue<zr_Vector3>(),
              (zr_Vector3{0, -150, 50}));

    creature.joined = true;
    creature.step();
    EXPECT_EQ(creature.sleepEffect, nullptr);
    manager().update();
    EXPECT_EQ(particles("sleep"), 0u);
}

} // namespace
