#include "test_loader.h"

#include "zrspine/animation_state.h"
#include "zrspine/animation_state_data.h"
#include "zrspine/event.h"
#include "zrspine/event_data.h"
#include "zrspine/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zrspine {
namespace {

const char* typeName(EventType type)
{
    switch (type) {
    case EventType::Start: return "start";
    case EventType::Interrupt: return "interrupt";
    case EventType::End: return "end";
    case EventType::Complete: return "complete";
    case EventType::Dispose: return "dispose";
    case EventType::Event: return "event";
    }
    return "?";
}

// A skeleton with its state, stepped the way the engine does: update, then apply and pose.
class StateTest : public testing::Test {
protected:
    explicit StateTest(const char* fixture = "animations.json")
        : data_(test::loadFixture(fixture)), skeleton_(*data_), mixes_(*data_), state_(mixes_)
    {
        state_.listener = [this](AnimationState&, EventType type, TrackEntry* entry, const Event* event) {
            std::string line = std::string(typeName(type)) + " " + entry->animation().name();
            if (event)
                line += " " + event->data->name;
            log_.push_back(line);
            if (onReport_)
                onReport_(type, entry, event);
        };
    }

    void step(float seconds, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            state_.update(seconds);
            state_.apply(skeleton_);
            skeleton_.updateWorldTransform();
        }
    }

    std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

    std::unique_ptr<SkeletonData> data_;
    Skeleton skeleton_;
    AnimationStateData mixes_;
    AnimationState state_;
    std::vector<std::string> log_;
    std::function<void(EventType, TrackEntry*, const Event*)> onReport_;
};

using Log = std::vector<std::string>;

TEST_F(StateTest, SetReportsTheStartAtOnceAndFillsTheEntry)
{
    mixes_.defaultMix = 0.2f;
    TrackEntry* walk = state_.setAnimation(0, "walk", true);
    ASSERT_TRUE(walk);
    EXPECT_EQ(takeLog(), Log{"start walk"});
    EXPECT_EQ(state_.getCurrent(0), walk);
    EXPECT_EQ(walk->animation().name(), "walk");
    EXPECT_EQ(walk->trackIndex(), 0);
    EXPECT_TRUE(walk->loop);
    EXPECT_EQ(walk->trackTime, 0.0f);
    EXPECT_EQ(walk->trackLast, -1.0f);
    EXPECT_EQ(walk->delay, 0.0f);
    EXPECT_EQ(walk->trackEnd, std::numeric_limits<float>::max());
    EXPECT_EQ(walk->mixDuration, 0.0f); // nothing to mix from

    EXPECT_EQ(state_.setAnimation(0, "no-such-animation", true), nullptr);
    EXPECT_EQ(state_.getCurrent(0), walk);

    // The state's time scale speeds every track; the last track time trails by one step.
    state_.timeScale = 2;
    step(0.25f);
    EXPECT_FLOAT_EQ(walk->trackTime, 0.5f);
    EXPECT_FLOAT_EQ(walk->trackLast, -1.0f);
    step(0.25f);
    EXPECT_FLOAT_EQ(walk->trackTime, 1.0f);
    EXPECT_FLOAT_EQ(walk->trackLast, 0.5f);
    EXPECT_EQ(takeLog(), (Log{"event walk step", "complete walk"}));

    ASSERT_TRUE(mixes_.setMix("walk", "jump", 0.1f));
    EXPECT_FALSE(mixes_.setMix("walk", "nothing", 0.1f));
    TrackEntry* jump = state_.setAnimation(0, "jump", false);
    EXPECT_FLOAT_EQ(jump->mixDuration, 0.1f);
    EXPECT_EQ(jump->mixingFrom(), walk);
    EXPECT_EQ(takeLog(), (Log{"interrupt walk", "start jump"}));
}

TEST_F(StateTest, ReportsInOrderForSetAddAndLoopCompletion)
{
    state_.setAnimation(0, "walk", true);
    // Queued behind a loop of 1 s with no delay: starts when the loop ends.
    TrackEntry* jump = state_.addAnimation(0, "jump", false, 0);
    EXPECT_FLOAT_EQ(jump->delay, 1.0f);
    EXPECT_EQ(takeLog(), Log{"start walk"});

    step(0.25f, 3);
    EXPECT_EQ(takeLog(), Log{"event walk step"});
    step(0.25f);
    EXPECT_EQ(takeLog(), Log{"complete walk"});
    step(0.25f);
    EXPECT_EQ(takeLog(), (Log{"interrupt walk", "start jump"}));
    EXPECT_EQ(state_.getCurrent(0), jump);
    step(0.25f);
    EXPECT_EQ(takeLog(), (Log{"end walk", "dispose walk", "complete jump"}));
    // A finished entry without a successor holds its last pose and stays current.
    step(0.25f, 4);
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(state_.getCurrent(0), jump);
    EXPECT_NEAR(skeleton_.findBone("arm")->rotation, 45, 1e-4);
}

TEST_F(StateTest, LoopingCompletesEveryPlayThrough)
{
    state_.setAnimation(0, "walk", true);
    takeLog();
    step(0.25f, 8);
    EXPECT_EQ(takeLog(), (Log{"event walk step", "complete walk", "event walk step", "complete walk"}));
}

TEST_F(StateTest, AnExplicitDelayCountsFromTheStartOfTheCurrentEntry)
{
    state_.setAnimation(0, "walk", true);
    TrackEntry* jump = state_.addAnimation(0, "jump", false, 0.3f);
    step(0.25f, 2);
    EXPECT_EQ(state_.getCurrent(0)->animation().name(), "walk");
    step(0.25f);
    EXPECT_EQ(state_.getCurrent(0), jump);
    // It began 0.2 s into the last step.
    EXPECT_NEAR(jump->trackTime, 0.45f, 1e-6);
}

TEST_F(StateTest, QueuingBehindANonLoopingEntryStartsBeforeItsEndByTheMix)
{
    mixes_.setMix("jump", "walk", 0.1f);
    state_.setAnimation(0, "jump", false);
    TrackEntry* walk = state_.addAnimation(0, "walk", true, 0);
    EXPECT_NEAR(walk->delay, 0.4f, 1e-6);
    EXPECT_NEAR(walk->mixDuration, 0.1f, 1e-6);
}

TEST_F(StateTest, MixingWeighsTheOldAnimationOutOverTheMixDuration)
{
    mixes_.setMix("left", "right", 1.0f);
    state_.setAnimation(0, "left", true);
    step(0);
    const Bone& arm = *skeleton_.findBone("arm");
    EXPECT_NEAR(arm.x, -100, 1e-4);

    state_.setAnimation(0, "right", true);
    takeLog();
    const float expected[] = {-50, 50, 100};
    const float steps[] = {0.25f, 0.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        step(steps[i]);
        EXPECT_NEAR(arm.x, expected[i], 1e-3) << i;
    }
    // Both loops wrapped in the last step; the entry mixing out still reports while it mixes.
    EXPECT_EQ(takeLog(), (Log{"complete left", "complete right"}));
    step(0.25f); // fully mixed: the old entry ends
    EXPECT_EQ(takeLog(), (Log{"end left", "dispose left"}));
    EXPECT_EQ(state_.getCurrent(0)->mixingFrom(), nullptr);
    EXPECT_NEAR(arm.x, 100, 1e-4);
}

TEST_F(StateTest, AnAdditiveEntryMixedOutBeforeItWasEverAppliedFades)
{
    // A mix longer than the left's second starts the queued right at the first update, before the left was
    // ever applied: mixed out on the lowest track, it fades with the mix like any other entry.
    mixes_.setMix("left", "right", 3.0f);
    state_.setAnimation(0, "left", false)->mixBlend = MixBlend::Add;
    state_.addAnimation(0, "right", false, 0.0f);
    step(1.5f);
    EXPECT_EQ(state_.getCurrent(0)->animation().name(), "right");
    // Half way through the mix; the right is the first to key the arm, so it mixes in from the set-up pose.
    EXPECT_NEAR(skeleton_.findBone("arm")->x, 50, 1e-4);
}

TEST_F(StateTest, AnEntryNeverAppliedIsReplacedWithoutMixing)
{
    state_.setAnimation(0, "walk", true);
    state_.setAnimation(0, "jump", false);
    EXPECT_EQ(takeLog(), (Log{"start walk", "interrupt walk", "end walk", "dispose walk", "start jump"}));
    EXPECT_EQ(state_.getCurrent(0)->mixingFrom(), nullptr);
}

TEST_F(StateTest, ClearingEndsCurrentAndDisposesQueuedEntries)
{
    state_.setAnimation(0, "walk", true);
    state_.addAnimation(0, "jump", false, 0);
    state_.setAnimation(1, "right", true);
    step(0.25f);
    takeLog();
    state_.clearTracks();
    EXPECT_EQ(takeLog(), (Log{"end walk", "dispose walk", "dispose jump", "end right", "dispose right"}));
    EXPECT_EQ(state_.getCurrent(0), nullptr);
    EXPECT_FALSE(state_.apply(skeleton_));
}

TEST_F(StateTest, HandlersMaySetAnimationsFromInsideReports)
{
    // The step event of the walk starts a jump; the jump's completion goes back to walking; clearing from
    // inside an end report is allowed too. Entries live until their dispose report.
    onReport_ = [this](EventType type, TrackEntry* entry, const Event*) {
        if (type == EventType::Event)
            state_.setAnimation(0, "jump", false);
        else if (type == EventType::Complete && entry->animation().name() == "jump")
            state_.setAnimation(0, "walk", true);
    };
    state_.setAnimation(0, "walk", true);
    step(0.25f, 2);
    EXPECT_EQ(takeLog(), (Log{"start walk", "event walk step", "interrupt walk", "start jump"}));
    EXPECT_EQ(state_.getCurrent(0)->animation().name(), "jump");
    step(0.25f, 2);
    EXPECT_EQ(takeLog(), (Log{"end walk", "dispose walk", "complete jump", "interrupt jump", "start walk"}));

    onReport_ = [this](EventType type, TrackEntry*, const Event*) {
        if (type == EventType::End)
            state_.clearTracks();
    };
    step(0.25f, 2);
    takeLog();
    state_.clearTracks();
    EXPECT_EQ(state_.getCurrent(0), nullptr);
    step(0.25f, 2);
}

TEST_F(StateTest, AnEntryAHandlerReplacesAtItsStartIsNotReturned)
{
    // The walk's start replaces it at once: it was never applied, so it is disposed of before the request
    // returns, which answers null instead of the freed entry, on an empty track for add as for set.
    onReport_ = [this](EventType type, TrackEntry* entry, const Event*) {
        if (type == EventType::Start && entry->animation().name() == "walk")
            state_.setAnimation(0, "jump", false);
    };
    EXPECT_EQ(state_.addAnimation(0, "walk", true, 0.5f), nullptr);
    EXPECT_EQ(state_.getCurrent(0)->animation().name(), "jump");
    state_.clearTracks();
    EXPECT_EQ(state_.setAnimation(0, "walk", true), nullptr);
    EXPECT_EQ(takeLog(), (Log{"start walk", "interrupt walk", "end walk", "dispose walk", "start jump", "end jump",
                              "dispose jump", "start walk", "interrupt walk", "end walk", "dispose walk",
                              "start jump"}));
    // A request a handler makes during a delivery gets its entry: it is told later in that delivery.
    onReport_ = [this](EventType type, TrackEntry* entry, const Event*) {
        if (type == EventType::Start && entry->animation().name() == "left") {
            EXPECT_NE(state_.setAnimation(1, "right", true), nullptr);
        }
    };
    EXPECT_NE(state_.setAnimation(0, "left", true), nullptr);
    EXPECT_EQ(state_.getCurrent(1)->animation().name(), "right");
}

// A rotation mix keeps its running total of turns to its end, as the format's runtimes keep it: a mix to a
// pose exactly half a turn away turns backward all the way, and a mix into a spin follows the spin's turns
// without a jump, also once the spin's last key agrees with the pose the mix started from (where the total
// stays the frame before's, as in those runtimes). Each mix starts after "still" played for 1/3 s at 60 Hz;
// the arm's set-up rotation is 30.
TEST(Mixing, RotationMixesKeepTheirTurnsAndGlide)
{
    auto data = test::loadFixture("half_turns.json");
    struct Check {
        int frame; // of the mix, at 60 Hz
        float angle; // the arm's world angle
    };
    struct Case {
        const char* to;
        float mix;
        std::vector<Check> checks;
    };
    const Case cases[] = {
        {"turned", 1, {{15, -15}, {30, -60}, {45, -105}, {60, -150}}},
        {"turned_back", 1, {{15, -15}, {30, -60}, {45, -105}, {60, -150}}},
        {"quarter", 1, {{15, 52.5f}, {30, 75}, {45, 97.5f}, {60, 120}}},
        // 130 back from the 30 it started from when the spin reaches its last key, 0.4 s into the mix
        {"whole_turn", 0.6f, {{24, -100}}},
    };
    const auto angleBetween = [](float from, float to) { return std::remainder(to - from, 360.0f); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Skeleton skeleton(*data);
        AnimationStateData mixes(*data);
        mixes.defaultMix = c.mix;
        AnimationState state(mixes);
        const Bone& arm = *skeleton.findBone("arm");
        const auto step = [&] {
            state.update(1.0f / 60.0f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
        };
        state.setAnimation(0, "still", true);
        for (int frame = 0; frame < 20; ++frame)
            step();
        const TrackEntry& entry = *state.setAnimation(0, c.to, false);
        float last = arm.worldRotationX();
        auto check = c.checks.begin();
        for (int frame = 1; frame <= std::lround(c.mix * 60.0f); ++frame) {
            step();
            SCOPED_TRACE(testing::Message() << "frame " << frame);
            const float angle = arm.worldRotationX();
            if (entry.mixTime < entry.mixDuration) { // both poses weigh in
                EXPECT_LE(std::abs(angleBetween(last, angle)), 20.0f);
            }
            last = angle;
            if (check != c.checks.end() && check->frame == frame) {
                EXPECT_NEAR(angleBetween(check->angle, angle), 0.0f, 1e-3);
                ++check;
            }
        }
    }
}

// Rotation mixes whose target lies within a few millionths of a degree of the pose they started from: the
// target is wrapped into half a turn between keys and the way between two keys is measured back from the
// later key, so the tie (which keeps the total of the apply before) falls on the same frames as in the
// format's runtimes. The angles are those runtimes' own for the same requests and steps.
TEST(Mixing, NearTiesInRotationMixesFallWhereTheFormatsRuntimesPutThem)
{
    struct Request {
        int track;
        const char* animation;
        bool queued = false; // added behind the current entry with no delay, else set
        MixBlend blend = MixBlend::Replace;
        float alpha = 1.0f;
    };
    struct Phase {
        std::vector<Request> requests; // all looping, made before the phase's first step
        float seconds;
        int steps;
    };
    struct Case {
        const char* name;
        std::unique_ptr<SkeletonData> (*load)(const std::string&);
        const char* file;
        float mix;
        std::vector<Phase> phases;
        const char* bone;
        float angle; // world angle after the last step
    };
    const float frame = 1.0f / 60.0f;
    const Case cases[] = {
        {"spin over a quarter turn on two tracks", test::loadFixture, "half_turns.json", 0.3f,
         {{{{0, "spin"}, {1, "quarter", false, MixBlend::First, 0.5f}}, 0.0f, 1},
          {{}, 0.05f, 20},
          {{{1, "spin", false, MixBlend::First, 0.7f}}, 0.05f, 20},
          {{{0, "quarter"}}, 0.05f, 5}},
         "arm", -177.0f},
        {"switch flipped back and forth", test::loadShipped, "switch001.json", 0.1f,
         {{{{0, "trigger_on"}}, 0.0f, 1},
          {{}, frame, 20},
          {{{0, "trigger_on"}}, frame, 30},
          {{{0, "trigger_off"}}, frame, 6},
          {{{0, "trigger_on", true}}, frame, 6}},
         "lever", 18.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = c.load(c.file);
        Skeleton skeleton(*data);
        AnimationStateData mixes(*data);
        mixes.defaultMix = c.mix;
        AnimationState state(mixes);
        for (const Phase& phase : c.phases) {
            for (const Request& request : phase.requests) {
                TrackEntry* entry = request.queued ? state.addAnimation(request.track, request.animation, true, 0.0f)
                                                   : state.setAnimation(request.track, request.animation, true);
                ASSERT_NE(entry, nullptr);
                entry->mixBlend = request.blend;
                entry->alpha = request.alpha;
            }
            for (int i = 0; i < phase.steps; ++i) {
                state.update(phase.seconds);
                state.apply(skeleton);
                skeleton.updateWorldTransform();
            }
        }
        const float angle = skeleton.findBone(c.bone)->worldRotationX();
        EXPECT_NEAR(std::remainder(angle - c.angle, 360.0f), 0.0f, 0.01f) << "world angle " << angle;
    }
}

// jump, then idle and walk each asked for by a handler while the mix before is still running, the way the
// engine's animation requests arrive: a chain of three entries mixing at once.
class MixingChain : public StateTest {
protected:
    MixingChain() : StateTest("mixing.json") {}
};

TEST_F(MixingChain, AThreeDeepChainEndsWhenTheNewestMixEndsWithoutAPop)
{
    mixes_.defaultMix = 0.2f;
    int frame = 0;
    std::map<std::string, int> endedAt;
    std::map<std::string, int> startedAt;
    onReport_ = [&](EventType type, TrackEntry* entry, const Event*) {
        const std::string& name = entry->animation().name();
        if (type == EventType::Complete && name == "jump")
            state_.setAnimation(0, "idle", true);
        else if (type == EventType::Event)
            state_.setAnimation(0, "walk", true);
        else if (type == EventType::Start)
            startedAt[name] = frame;
        else if (type == EventType::End)
            endedAt[name] = frame;
    };
    state_.setAnimation(0, "jump", false);
    const Bone& arm = *skeleton_.findBone("arm");
    float lastX = 100, lastRotation = 45;
    for (frame = 1; frame <= 60; ++frame) {
        step(1.0f / 60.0f);
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The pose glides: no jump between frames beyond what the mixes themselves move.
        EXPECT_LT(std::abs(arm.x - lastX), 8.5f);
        EXPECT_LT(std::abs(arm.rotation - lastRotation), 4.5f);
        lastX = arm.x;
        lastRotation = arm.rotation;
    }
    ASSERT_EQ(startedAt.count("walk"), 1u);
    // Idle was still mixing in when walk came, so all three were mixing at once.
    EXPECT_LT(startedAt["walk"] - startedAt["idle"], 12);
    // Both older entries last until walk's own mix of 0.2 s (12 frames) is complete.
    EXPECT_EQ(endedAt["jump"], endedAt["idle"]);
    EXPECT_EQ(endedAt["idle"] - startedAt["walk"], 13);
    EXPECT_EQ(state_.getCurrent(0)->mixingFrom(), nullptr);
    EXPECT_NEAR(arm.x, 50, 1e-4);
    EXPECT_NEAR(arm.rotation, 10, 1e-4);
}

} // namespace
} // namespace zrspine
