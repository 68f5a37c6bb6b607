/*
 * Checks tweens, which move variables from one value to another over time. The create call takes a
 * duration and then a tagged list: a kind, a pointer and a value for each property, with options
 * mixed in, closed by TWEEN_END. The manager's update advances its tweens by the seconds given,
 * writes through the pointers, runs the callbacks and drops finished tweens. The variables must
 * therefore outlive the updates that write to them.
 */
#include "zr_rocket/tween/tween_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

TEST(TweenManager, DelayThenStart) {
    TweenManager manager;
    float x = 0;
    int starts = 0;
    manager.create(1.0, TWEEN_FLOAT, &x, 10.0, TWEEN_DELAY, 2.0, TWEEN_ON_START, [&](Tween*) { ++starts; },
                   TWEEN_END);
    // Twelve steps of 0.16 make 1.92 s, just short of the delay of 2.
    for (int i = 0; i < 12; ++i) {
        manager.update(0.16f);
    }
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(manager.getTweens()[0].started);
    // The time past the delay already counts: 0.08 s of a run of 1 s from 0 to 10 gives 0.8.
    manager.update(0.16f); // elapsed about 2.08
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(x, 0.8f, 1e-3);
}

TEST(TweenManager, OnceTweenFinishesAndIsRemovedInTheSameUpdate) {
    TweenManager manager;
    std::int32_t value = 0;
    int finishes = 0;
    // The pointer is read only before the updates, as the tween is removed in the second one.
    const Tween* tween = manager.create(1.0, TWEEN_INT32, &value, 10, TWEEN_ON_FINISH, [&](Tween* t) {
        ++finishes;
        EXPECT_TRUE(t->finished);
    }, TWEEN_END);
    EXPECT_EQ(tween->id, 1);
    // 0.55 of the way to 10 is 5.5, and the integer drops the fraction.
    manager.update(0.55f);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(finishes, 0);
    manager.update(0.45f);
    EXPECT_EQ(value, 10);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(manager.getTweens().empty());
}

TEST(TweenManager, BoolTakesItsEndOnlyAtExactlyOne) {
    // A loop wraps its progress back to 0 on reaching 1, before the value is written, and expIn
    // ends at 0.999, so neither ever gives exactly 1.
    const struct {
        std::int32_t repeat;
        EasingFunction easing;
        bool endReached;
    } cases[] = {
        {TWEEN_ONCE, easing::linear, true},
        {TWEEN_LOOP, easing::linear, false},
        {TWEEN_ONCE, easing::expIn, false},
    };
    for (const auto& c : cases) {
        TweenManager manager;
        bool flag = false;
        manager.create(1.0, TWEEN_BOOL, &flag, 1, c.repeat, TWEEN_EASING, c.easing, TWEEN_END);
        bool everTrue = false;
        // Eight steps of 0.25 cover two runs of the loop. The tweens that run once are gone after
        // the fourth step, and the later updates leave the flag alone.
        for (int i = 0; i < 8; ++i) {
            manager.update(0.25f);
            everTrue = everTrue || flag;
        }
        EXPECT_EQ(everTrue, c.endReached) << c.repeat;
    }
}

TEST(TweenManager, FromRunsFromTheGivenValueToTheCurrentOne) {
    TweenManager manager;
    float x = 3;
    manager.create(1.0, TWEEN_FLOAT, &x, 10.0, TWEEN_FROM, TWEEN_END);
    // An update of 0 seconds is enough to start the tween and write the given value. From then on
    // it runs back to the 3 found at the start: 10 + 0.5 * (3 - 10) = 6.5.
    manager.update(0.0f);
    EXPECT_FLOAT_EQ(x, 10.0f);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(x, 6.5f);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(x, 3.0f);
}

TEST(TweenManager, IntegerKinds) {
    TweenManager manager;
    std::uint8_t byte = 250;
    std::uint16_t word = 100;
    std::int8_t signedByte = -100;
    std::uint32_t big = 10;
    std::int32_t relative = -5;
    // TWEEN_RELATIVE comes last yet covers every property of the tween, so each given value is
    // added to what its variable held.
    manager.create(1.0, TWEEN_UINT8, &byte, 10, TWEEN_UINT16, &word, 0, TWEEN_INT8, &signedByte, 100, TWEEN_UINT32,
                   &big, 0, TWEEN_INT32, &relative, 20, TWEEN_RELATIVE, TWEEN_END);
    // The reference stays usable because half the duration does not finish the tween, so the
    // update below keeps it.
    const Tween& tween = manager.getTweens()[0];
    manager.update(0.5f);
    EXPECT_EQ(tween.properties[0].end, 4u); // 250 + 10 wrapped in 8 bits
    EXPECT_EQ(byte, 127);                    // runs downwards: 250 + 0.5 * (4 - 250)
    EXPECT_EQ(word, 100);                    // relative: the end is 100 + 0
    EXPECT_EQ(signedByte, -50);              // -100 + 0.5 * ((100 - 100) - (-100))
    EXPECT_EQ(big, 10u);
    EXPECT_EQ(relative, 5);                  // -5 + 0.5 * 20
}

TEST(TweenManager, DoublesBeyondAKindAreHeldToItsRange) {
    struct Case {
        std::int32_t kind;
        double given;
        std::uint32_t end;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An end value is kept in 32 bits whatever its kind: integers are cut towards zero and held to
    // the kind's range, signed ones are widened with their sign, and floats are kept as their bit
    // pattern. NaN becomes 0 for the 32-bit integer.
    const Case cases[] = {
        {TWEEN_INT8, 1e300, 127u},
        {TWEEN_INT8, -1e300, static_cast<std::uint32_t>(-128)}, // as the int -128 is kept
        {TWEEN_UINT8, -5.0, 0u},
        {TWEEN_UINT16, 1e10, 65535u},
        {TWEEN_INT32, 3e9, 2147483647u},
        {TWEEN_INT32, -3e9, 0x80000000u},
        {TWEEN_UINT32, 1e20, 4294967295u},
        {TWEEN_INT16, -7.9, static_cast<std::uint32_t>(-7)},
        {TWEEN_INT32, nan, 0u},
        {TWEEN_BOOL, 1e300, 1u},
        {TWEEN_BOOL, 0.5, 0u},
        {TWEEN_FLOAT, 1e300, std::bit_cast<std::uint32_t>(std::numeric_limits<float>::max())},
        {TWEEN_FLOAT, -1e300, std::bit_cast<std::uint32_t>(-std::numeric_limits<float>::max())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " given " + std::to_string(c.given));
        TweenManager manager;
        std::int64_t target = 0; // wide enough for every kind
        // No update follows, so the conversion is done by create itself. Duration, delay and
        // easing parameter are out of range as well and are held to the largest float of their
        // sign.
        const Tween* tween = manager.create(1e300, static_cast<TweenTag>(c.kind), &target, c.given, TWEEN_DELAY,
                                            -1e300, TWEEN_EASING_PARAM, 1e300, TWEEN_END);
        EXPECT_EQ(tween->properties[0].end, c.end);
        EXPECT_EQ(tween->options.duration, std::numeric_limits<float>::max());
        EXPECT_EQ(tween->options.delay, -std::numeric_limits<float>::max());
        EXPECT_EQ(tween->options.easingParam, std::numeric_limits<float>::max());
    }
}

TEST(TweenManager, UnsignedDifferenceIsSigned) {
    TweenManager manager;
    std::uint16_t word = 100;
    std::uint32_t big = 4000000000u;
    // Both run downwards, so the difference has to be signed: 0 - 100 taken as unsigned would be a
    // huge step up. The second pair lies above the signed 32-bit range, and its result,
    // 3999999500, is not a number a float can hold, so it must not pass through one.
    manager.create(1.0, TWEEN_UINT16, &word, 0, TWEEN_UINT32, &big, 3999999000u, TWEEN_END);
    manager.update(0.5f);
    EXPECT_EQ(word, 50);
    EXPECT_EQ(big, 3999999500u);
}

TEST(TweenManager, LoopCountsRunsAndFinishesEachWrap) {
    TweenManager manager;
    float x = 0;
    std::vector<float> progressAtFinish;
    manager.create(1.0, TWEEN_FLOAT, &x, 1.0, TWEEN_LOOP, TWEEN_ON_FINISH, [&](Tween*) { progressAtFinish.push_back(x); },
                   TWEEN_END);
    std::vector<int> finishesAfterStep;
    for (int step = 0; step < 5; ++step) {
        manager.update(0.5f);
        finishesAfterStep.push_back(static_cast<int>(progressAtFinish.size()));
    }
    // Runs of 1 s in steps of 0.5 s end at steps 2 and 4, which are the steps where the count
    // rises.
    EXPECT_EQ(finishesAfterStep, (std::vector<int>{0, 1, 1, 2, 2}));
    // The callback runs after the wrap and sees the start value 0, not the end value 1.
    EXPECT_EQ(progressAtFinish, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(manager.getTweens()[0].iterations, 2);
    EXPECT_FLOAT_EQ(x, 0.5f);
}

TEST(TweenManager, PingPongRunsBack) {
    TweenManager manager;
    float x = 0;
    manager.create(1.0, TWEEN_FLOAT, &x, 10.0, TWEEN_PINGPONG, TWEEN_END);
    std::vector<float> seen;
    for (int step = 0; step < 6; ++step) {
        manager.update(0.5f);
        seen.push_back(x);
    }
    // One way takes the full duration, so there and back is 2 s. Unlike a loop, the tween does
    // write its end value, 10, before it turns.
    EXPECT_EQ(seen, (std::vector<float>{5, 10, 5, 0, 5, 10}));
}

TEST(TweenManager, ExpInEndsJustShort) {
    TweenManager manager;
    float x = 0;
    manager.create(1.0, TWEEN_FLOAT, &x, 100.0, TWEEN_EASING, easing::expIn, TWEEN_END);
    manager.update(1.0f);
    EXPECT_NEAR(x, 99.9f, 1e-4);
    // The tween finishes by its time and not by its value, so it is removed although x never
    // reached 100.
    EXPECT_TRUE(manager.getTweens().empty());
}

TEST(TweenManager, ZeroDurationFinishesAtTheEndValue) {
    TweenManager manager;
    float x = 1;
    std::int32_t n = 0;
    manager.create(0.0, TWEEN_FLOAT, &x, 4.0, TWEEN_INT32, &n, 7, TWEEN_END);
    // Elapsed time and duration are both 0, and the tween must count as complete instead of
    // dividing one by the other.
    manager.update(0.0f); // elapsed equals the delay exactly
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(manager.getTweens().empty());
}

TEST(TweenManager, UnknownTagThrowsAndKeepsWhatCameBefore) {
    TweenManager manager;
    float x = 0;
    try {
        // The tween is already in the manager when the list is read, so the property before the
        // bad tag 300 survives the exception.
        manager.create(2.0, TWEEN_FLOAT, &x, 1.0, 300, TWEEN_END);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unknown type");
    }
    ASSERT_EQ(manager.getTweens().size(), 1u);
    EXPECT_EQ(manager.getTweens()[0].properties.size(), 1u);
    EXPECT_THROW(manager.create(1.0, TWEEN_FLOAT, &x, TWEEN_END), std::runtime_error); // a tag where a value belongs
}

TEST(TweenManager, IdsClearFindPauseAndStep) {
    TweenManager manager;
    float a = 0;
    float b = 0;
    manager.create(1.0, TWEEN_FLOAT, &a, 1.0, TWEEN_END);
    Tween* second = manager.create(1.0, TWEEN_FLOAT, &b, 1.0, TWEEN_EASING_PARAM, 3.0, TWEEN_END);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(second->options.easingParam, 3.0f);
    EXPECT_TRUE(second->animates(&b));
    EXPECT_FALSE(second->animates(&a));
    second->paused = true;
    manager.update(0.5f);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(manager.find(1)->id, 1);
    EXPECT_EQ(manager.find(9), nullptr);
    manager.clear();
    EXPECT_TRUE(manager.getTweens().empty());
    // Clearing the tweens does not reset the numbering: ids 1 and 2 were used, so the next is 3.
    EXPECT_EQ(manager.create(1.0, TWEEN_END)->id, 3);

    Tween* last = manager.create(1.0, TWEEN_FLOAT, &a, 2.0, TWEEN_END);
    // Calling step directly returns whether the tween has finished but does not remove it; that is
    // left to the manager's update, so the pointer can still be used below.
    EXPECT_FALSE(last->step(0.5f));
    EXPECT_TRUE(last->step(0.5f));
    EXPECT_TRUE(last->finished);
    a = -1;
    EXPECT_TRUE(last->step(0.5f)); // finished: nothing touched
    EXPECT_EQ(a, -1.0f);
}

} // namespace
