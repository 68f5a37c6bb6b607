/*
 * Drives single creatures through step(), bark(), jump() and steer() and checks their animation,
 * breathing, death, herd membership and pushes. Most tests play the physics side themselves: they
 * set the velocity or ground contact, make the call, then read the creature's fields or the
 * messages sent to its engine entity. Timers run on a manual clock that moves only when a test
 * advances it. A second fixture adds leaders for the herd tests, and the last test lets the
 * physics run to see that steering really moves each kind.
 */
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
        // The corners go around a box 6000 wide and 200 high. The y axis points down, so the
        // smaller value, 4300, is the top.
        addBody(new zr_CollisionChainComponent, 0, 0, {{-3000, 4300}, {-3000, 4500}, {3000, 4500}, {3000, 4300}},
                [](zr_Entity& ground) {
                    ground.setProperty("b2body_type", zr_PropertyValue(std::int32_t{0}));
                    ground.setProperty("collision_category", zr_PropertyValue(std::uint32_t{0x8000}));
                });
    }
    // The creatures were given pointers to the map and the statistics of the base fixture, so they
    // are destroyed while those still exist.
    ~QuenvikMotionTest() override { creatures.clear(); }

    // A creature in the herd whose spawn animation has completed.
    Quenvik& make(const std::string& kind, bool leader = false, float x = 0, float y = 4000) {
        // The vector owns the creatures through pointers, so a returned reference stays valid when
        // more are added and ends with creatures.clear(). An unknown kind throws in at().
        creatures.push_back(std::make_unique<Quenvik>(kinds.at(kind), map.get(), statistics.get(), nullptr));
        Quenvik& creature = *creatures.back();
        creature.setLeader(leader);
        creature.setPosition(x, y);
        creature.setAnimationState(Quenvik::stateSpawn);
        // Ends the spawn state the way the engine would, by message; the creature does not have to
        // play its animation.
        creature.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_COMPLETE, false));
        creature.joined = true;
        return creature;
    }
    // What the physics side reports for the creature's body.
    static void report(Quenvik& creature, float vx, float vy, bool grounded) {
        // Only the entity's properties change here. The creature takes them over in its next
        // step().
        creature.engineEntity->setProperty("velocity", zr_PropertyValue(zr_Vector2{vx, vy}));
        creature.engineEntity->setProperty("grounded", zr_PropertyValue(grounded));
    }
    // Counts the effects that the entity manager still holds. An effect that a creature has
    // dropped may need manager().update() before it leaves this count.
    std::size_t particles(const std::string& name) {
        std::size_t count = 0;
        for (zr_Entity* effect : manager().findEntitiesByType("zr_particle")) {
            count += effect->getProperty("zr_particle.name").getValue<std::string>() == name ? 1 : 0;
        }
        return count;
    }

    // Declared before the creatures and therefore destroyed after them.
    zr_test::ManualEngineClock clock;
    std::vector<std::unique_ptr<Quenvik>> creatures;
};

TEST_F(QuenvikMotionTest, FadeLowersOnlyTheAlphaByteToZero) {
    Quenvik& creature = make("quenvik");
    creature.tint = 0x11223344u;
    // One second of fading, all of it still to go; each step takes off 1/60 of a second.
    creature.fadeTime = creature.fadeDuration = 1.0;
    creature.step();
    EXPECT_EQ(creature.tint, 0x112233FAu); // 59/60 of 255, truncated
    EXPECT_EQ(creature.engineEntity->getProperty("colour").getValue<std::uint32_t>(), 0x112233FAu);
    // Makes 61 steps in all, one more than the fade needs, so the alpha has to stop at 0 and not
    // wrap around.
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
    // The expected speed is (|v| + 1) / 250, with the vertical speed in a fall and the horizontal
    // one on the ground: -600 gives 601 / 250. A horizontal speed of 80 is still too slow to count
    // as walking.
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
        // Starting from idle with an untouched speed shows that the cases expecting idle and 0
        // changed nothing.
        creature.animationState = Quenvik::stateIdle;
        // Restarts the grace time at the current clock. Unless the clock is advanced, the step
        // falls inside it and a creature off the ground keeps its state.
        creature.groundGraceTimer.reset(true);
        if (c.graceOver) {
            clock.advanceMs(100);
        }
        report(creature, c.vx, c.vy, c.grounded);
        creature.step();
        EXPECT_EQ(creature.animationState, c.state);
        EXPECT_DOUBLE_EQ(creature.animationSpeed, c.speed);
        // The grace time holds back the animation only; airborne follows the reported contact at
        // once.
        EXPECT_EQ(creature.airborne, !c.grounded);
        EXPECT_EQ(creature.getVelocity().x, c.vx);
        EXPECT_EQ(creature.previousVelocityX, c.vx);
    }
}

TEST_F(QuenvikMotionTest, BreathingReversesAtItsBoundsExceptForTheBreathlessKinds) {
    for (const char* kind : {"quenvik", "wheelie", "dandrik"}) {
        SCOPED_TRACE(kind);
        Quenvik& creature = make(kind);
        // Twelve steps bring the scale from 1.0 to 1.072; the thirteenth reaches 1.078 and turns
        // the sign of the step. Kinds that do not breathe keep both values as they were.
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
    // The bottom bound is 10500, so y = 20000 lies outside while 4000 lies inside. In the last
    // case the crushed property alone has to kill.
    for (const Case c : {Case{4000, false, false}, Case{20000, false, true}, Case{4000, true, true}}) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " crushed " << c.crushed);
        Quenvik& creature = make("quenvik", false, 0, c.y);
        creature.engineEntity->setProperty("crushed", zr_PropertyValue(c.crushed));
        // The cases share one statistics object, so each compares the difference and not the
        // total.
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
    // The second step must reuse the effect made by the first.
    creature.step();
    ASSERT_EQ(particles("sleep"), 1u);
    ASSERT_NE(creature.sleepEffect, nullptr);
    // Moves the body directly, as the physics would. The effect has to take the same x and y, with
    // z raised by 10 from 40 to 50, while its inner offset stays fixed.
    creature.engineEntity->setProperty("position", zr_PropertyValue(zr_Vector3{250, 4100, 40}));
    creature.step();
    EXPECT_EQ(creature.sleepEffect->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{250, 4100, 50}));
    EXPECT_EQ(creature.sleepEffect->getProperty("zr_particle.position").getValue<zr_Vector3>(),
              (zr_Vector3{0, -150, 50}));

    creature.joined = true;
    creature.step();
    EXPECT_EQ(creature.sleepEffect, nullptr);
    // The creature lets go of the effect in its step, and the count is taken after the manager's
    // update has removed the entity.
    manager().update();
    EXPECT_EQ(particles("sleep"), 0u);
}

} // namespace

namespace {

// Shares the level, clock and helpers of the motion fixture, whose own tests are not run again for
// it.
class QuenvikHerdTest : public QuenvikMotionTest {
protected:
    // A leader at (0, 4000) whose bark timer has run out.
    Quenvik& leaderAt(float x) {
        Quenvik& leader = make("quenvik", true, x, 4000);
        // Lets the full 1500 ms between barks pass, so the leader can bark at once. The clock is
        // shared: every leader made moves it on for all creatures.
        clock.advanceMs(1500);
        return leader;
    }
};

TEST_F(QuenvikHerdTest, FollowerJoinsNearALeaderPointsAtAFarOneAndLeavesBeyond1000) {
    struct Case {
        std::vector<float> leaders; // x of each leader, in list order
        bool joinedBefore;
        bool joined;
        bool lost;
        bool pointer;
    };
    // Leaders are handled in list order. At 149 a follower joins; at 800 it stays in the herd but
    // gets a pointer, unless another leader is at 300. With {1200, 300} the far leader puts it
    // out, and the one at 300 clears the loss but is not near enough to take it back. With {300,
    // 1200} it stays.
    const Case cases[] = {
        {{149}, false, true, false, false},  {{800}, true, true, false, true},
        {{1200}, true, false, true, false},  {{300, 900}, true, true, false, false},
        {{900, 300}, true, true, false, false}, {{1200, 300}, true, false, false, false},
        {{300, 1200}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first leader at " << c.leaders[0]);
        std::vector<Quenvik*> leaders;
        for (float x : c.leaders) {
            leaders.push_back(&leaderAt(x));
        }
        Quenvik& follower = make("quenvik", false, 0, 4000);
        follower.joined = c.joinedBefore;
        follower.checkLeaderRadius(leaders);
        EXPECT_EQ(follower.joined, c.joined);
        EXPECT_EQ(follower.lost, c.lost);
        EXPECT_EQ(follower.outOfRadiusEffect != nullptr, c.pointer);
        if (c.leaders[0] == 149) {
            EXPECT_EQ(leaders[0]->animationState, Quenvik::stateBark); // joining makes the leader bark
        }
        // Removes the creatures and then their effects, so the next case starts empty. The
        // pointers in leaders are invalid from here on.
        creatures.clear();
        manager().update();
    }
    EXPECT_EQ(particles("out_of_radius"), 0u);
}

TEST_F(QuenvikHerdTest, FarLeaderEffectFadesInFrom600AndTheEmptyListLosesTheFollower) {
    Quenvik& leader = leaderAt(800);
    Quenvik& follower = make("quenvik", false, 0, 4000);
    follower.joined = true;
    zr_test::HeardMessages heard;
    // The first call creates the effect. Only then can a listener be attached, so a second call is
    // needed to catch the message with its values.
    follower.checkLeaderRadius({&leader});
    ASSERT_NE(follower.outOfRadiusEffect, nullptr);
    heard.listenOn(follower.outOfRadiusEffect, {ZR_MESSAGE_PARTICLE_AMOUNT});
    follower.checkLeaderRadius({&leader});
    ASSERT_EQ(heard.messages.size(), 1u);
    // The leader is at 800, halfway from 600, where the effect starts to show, to 1000, where the
    // follower is lost: 200 / 400 = 0.5.
    EXPECT_DOUBLE_EQ(heard.messages[0].findArgument("alpha")->value.getValue<double>(), 0.5);
    // The leader is straight to the right at the same height, which is expected as 90 degrees.
    EXPECT_NEAR(heard.messages[0].findArgument("angle")->value.getValue<double>(), 90.0, 1e-4);
    EXPECT_EQ(particles("out_of_radius"), 1u);

    // With no leader left there is nothing to point at, so the effect has to go as well.
    follower.checkLeaderRadius({});
    EXPECT_TRUE(follower.lost);
    EXPECT_EQ(follower.outOfRadiusEffect, nullptr);
}

TEST_F(QuenvikHerdTest, LeaderBarksOnceIn1500MsAndFollowersWithin700Join) {
    Quenvik& leader = leaderAt(0);
    Quenvik& near = make("quenvik", false, 699, 4000);
    Quenvik& far = make("quenvik", false, 701, 4000);
    // make() puts creatures into the herd, so both are taken out again; they stand one unit inside
    // and one outside the radius of 700.
    near.joined = far.joined = false;
    clock.advanceMs(1500);
    const std::vector<Quenvik*> leaders{&leader};
    for (Quenvik* creature : {&leader, &near, &far}) {
        creature->bark(true, leaders);
    }
    EXPECT_TRUE(near.joined);
    EXPECT_FALSE(far.joined);
    EXPECT_EQ(leader.animationState, Quenvik::stateBark);
    // All three were told to bark, but only the leader makes the effect.
    EXPECT_EQ(particles("bark"), 1u);
    for (zr_Entity* effect : manager().findEntitiesByType("zr_particle")) {
        // The bark effect plays once and goes by itself; the pointer to a far leader lasts.
        const bool lasting = effect->getProperty("zr_particle.name").getValue<std::string>() == "out_of_radius";
        EXPECT_EQ(effect->getProperty("zr_particle.do_not_timeout").getValue<bool>(), lasting);
    }
    // At 1400 ms the leader must stay silent, whether called with true or false. Another 100 ms
    // makes exactly 1500, which is enough. The count of 2 includes the first effect, which is
    // still held by the manager.
    clock.advanceMs(1400);
    leader.bark(true, leaders);
    leader.bark(false, leaders);
    EXPECT_EQ(particles("bark"), 1u);
    clock.advanceMs(100);
    leader.bark(true, leaders);
    EXPECT_EQ(particles("bark"), 2u);
}

TEST_F(QuenvikHerdTest, JumpImpulseOnlyFromTheGround) {
    struct Case {
        bool grounded;
        bool impulse;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.grounded);
        Quenvik& creature = make("quenvik");
        zr_test::HeardMessages heard;
        heard.listenOn(creature.engineEntity, {ZR_MESSAGE_APPLY_IMPULSE});
        // Without this wait the creature off the ground could still count as standing, and its
        // jump would be allowed.
        clock.advanceMs(200); // the grace time of the start is over
        creature.onGround = c.grounded;
        creature.jump(false); // the ground test of the previous step
        clock.advanceMs(50);
        creature.jump(true);
        ASSERT_EQ(heard.messages.size(), c.impulse ? 1u : 0u);
        if (c.impulse) {
            const zr_Vector2 impulse = heard.messages[0].findArgument("impulse")->value.getValue<zr_Vector2>();
            // Negative is upwards because y grows downwards. The cast matches the float precision
            // of the vector.
            EXPECT_FLOAT_EQ(impulse.y, static_cast<float>(-0.9 * kinds.at("quenvik").jump_height));
        }
    }
}

TEST_F(QuenvikHerdTest, SteeringBecomesAForceOnTheGroundAndAnImpulseInTheAir) {
    struct Case {
        const char* kind;
        bool grounded;
        double direction;
        float vx;
        std::int32_t message; // 0: nothing sent
        double factor;        // value / (direction × move_speed), before the random 1.0 to 1.4
    };
    // In the air the factor is 25 / 60, the ground force spread over one step of 1/60 second, and
    // "fat" gets 1.5 times the usual 25. At a speed of 800 a push the same way is dropped while
    // one against it is sent. The direction 7/3 shows that the push grows with the input and is
    // not cut to 1.
    const Case cases[] = {
        {"quenvik", true, 1, 0, ZR_MESSAGE_APPLY_FORCE, 25},
        {"quenvik", false, -1, 0, ZR_MESSAGE_APPLY_IMPULSE, 0.4166666666666667},
        {"fat", true, 1, 0, ZR_MESSAGE_APPLY_FORCE, 37.5},
        {"quenvik", true, 1, 800, 0, 0},
        {"quenvik", true, -1, 800, ZR_MESSAGE_APPLY_FORCE, 25},
        {"quenvik", true, 7.0 / 3, 0, ZR_MESSAGE_APPLY_FORCE, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " grounded " << c.grounded << " vx " << c.vx);
        Quenvik& creature = make(c.kind);
        // Ground contact and velocity are set on the creature itself, since no step() runs here to
        // fetch them from the entity.
        creature.onGround = c.grounded;
        creature.velocity = Vector2d(c.vx, 0);
        zr_test::HeardMessages heard;
        // Listens for both kinds of push, so a wrong or additional one would be noticed.
        heard.listenOn(creature.engineEntity, {ZR_MESSAGE_APPLY_FORCE, ZR_MESSAGE_APPLY_IMPULSE});
        creature.steer(c.direction);
        if (c.message == 0) {
            EXPECT_TRUE(heard.messages.empty());
            continue;
        }
        ASSERT_EQ(heard.messages.size(), 1u);
        EXPECT_EQ(heard.messages[0].id, c.message);
        const double value = heard.messages[0].findArgument("impulse")->value.getValue<zr_Vector2>().x;
        const double moveSpeed = kinds.at(c.kind).move_speed;
        // A ground push is raised by half when even the largest random factor keeps the speed
        // below 15. A move_speed of 10 gives at most 14 and is raised; 11 gives 15.4 and is not.
        const double small = moveSpeed * 1.4 < 15 && c.message == ZR_MESSAGE_APPLY_FORCE ? 1.5 : 1.0;
        // Dividing by everything known leaves the random factor alone. The direction keeps its
        // sign, so a push the wrong way gives a negative ratio and fails. The small tolerance
        // below allows for float rounding.
        const double ratio = value / (c.direction * moveSpeed * c.factor * small);
        EXPECT_GE(ratio, 1.0 - 1e-6);
        EXPECT_LE(ratio, 1.4 + 1e-6);
    }
}

// Every kind that walks must get going on flat ground when the player steers: a
// kind whose ground push stays below the grip of its body stands still in the herd.
TEST_F(QuenvikHerdTest, SteeringOnFlatGroundMovesEveryWalkingKind) {
    struct Case {
        const char* kind;
        double sign; // the inverted kind walks against the input
    };
    // "quenvella" has no file: the kind a sex-up converts to, of default values.
    kinds["quenvella"] = QuenvikType();
    const Case cases[] = {{"quenvik", 1}, {"fat", 1},   {"evil", 1},    {"ghost", 1},    {"diver", 1},
                          {"wheelie", 1}, {"small", 1}, {"dandrik", 1}, {"inverted", -1}, {"quenvella", 1}};
    // Ten kinds placed 500 apart reach from -2400 to 2100, which keeps them all on the ground
    // between -3000 and 3000. They start 50 above its top.
    float x = -2400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Quenvik& creature = make(c.kind, false, x, 4250);
        x += 500;
        for (int i = 0; i < 30; ++i) { // settle on the ground
            creature.step();
            steps(1);
        }
        // The loop ends with a physics step, so one more step() is needed to bring its result into
        // the creature before onGround and x are read.
        creature.step();
        ASSERT_TRUE(creature.onGround);
        const double start = creature.x;
        for (int i = 0; i < 60; ++i) {
            // step() comes first because steer() decides by the ground contact and velocity that
            // it fetches.
            creature.step();
            creature.steer(1.0);
            steps(1);
        }
        creature.step();
        // The sign turns the distance around for the inverted kind, which must end more than 100
        // units to the left.
        EXPECT_GT((creature.x - start) * c.sign, 100.0) << "moved " << creature.x - start;
        creatures.clear();
    }
}

} // namespace
