/*
 * Tests a countdown timer against a clock that moves only when a test advances it, so the expected
 * times are exact. The timer keeps the remaining seconds and the stamp up to which time has been
 * counted; queries on a running timer subtract what has passed since that stamp. The remaining
 * field may go below zero, while getRemaining() stops at 0.
 */
#include "zr_util/timer.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace {

class TimerTest : public ::testing::Test {
protected:
    zr_test::ManualEngineClock clock;
};

TEST_F(TimerTest, OneShotCountdown) {
    Timer timer;
    timer.setDuration(1.5);
    timer.start();
    clock.advanceMs(1000);
    EXPECT_FALSE(timer.expired());
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 0.5);
    clock.advanceMs(500);
    EXPECT_TRUE(timer.expired()); // exactly 0 counts as run out
    EXPECT_EQ(timer.getRemaining(), 0.0);
    EXPECT_EQ(timer.remaining, 0.0);
}

// The constructor sets the duration but leaves nothing remaining, so the timer is expired until
// reset(true) loads the full 1.5 seconds.
TEST_F(TimerTest, BuiltWithADurationStartsRunOut) {
    Timer timer(1.5);
    timer.start();
    clock.advanceMs(100);
    EXPECT_TRUE(timer.expired());
    timer.reset(true);
    EXPECT_FALSE(timer.expired());
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 1.5);
}

TEST_F(TimerTest, OvershootAndPeriodicResetKeepThePhase) {
    Timer timer;
    timer.setDuration(1.0);
    timer.start();
    clock.advanceMs(1300);
    EXPECT_TRUE(timer.expired());
    EXPECT_EQ(timer.getRemaining(), 0.0);
    EXPECT_NEAR(timer.remaining, -0.3, 1e-9);
    // reset(false) adds a duration to what is left instead of replacing it, so the overshoot
    // carries over: -0.3 + 1.0 = 0.7.
    timer.reset(false);
    EXPECT_NEAR(timer.remaining, 0.7, 1e-9);

    // Periods do not drift: the stamp froze when the countdown ran out.
    for (int period = 0; period < 10; ++period) {
        clock.advanceMs(1000);
        ASSERT_TRUE(timer.expired());
        timer.reset(false);
        EXPECT_NEAR(timer.remaining, 0.7, 1e-9) << period;
    }
}

// Were the second start() to take a new stamp, the two seconds already run would be lost and 5
// would remain instead of 3.
TEST_F(TimerTest, StartOnARunningTimerKeepsTheStamp) {
    Timer timer;
    timer.setDuration(5.0);
    timer.start();
    const double stamp = timer.lastStamp;
    clock.advanceMs(2000);
    timer.start();
    EXPECT_EQ(timer.lastStamp, stamp);
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 3.0);
}

TEST_F(TimerTest, StoppedTimeIsNotCounted) {
    Timer timer;
    timer.reset(true); // duration 0 so far
    timer.setDuration(10.0);
    EXPECT_FALSE(timer.isRunning());
    clock.advanceMs(3000);
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 10.0); // stopped: nothing counts

    timer.start();
    clock.advanceMs(1000);
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 9.0);
    clock.advanceMs(500); // running, but not queried before the stop
    timer.stop();
    clock.advanceMs(2000);
    timer.start();
    clock.advanceMs(250);
    // 9 - 0.25 = 8.75. Neither the two stopped seconds nor the half second run before stop() is
    // subtracted, because running time is counted by queries and none came in between.
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 8.75);
}

// reset(true) refills the time without starting the timer, so the first second passes uncounted
// and only the one after start() is taken off.
TEST_F(TimerTest, ResetWithRestartOnAStoppedTimerWaitsForStart) {
    Timer timer(2.0);
    timer.reset(true);
    EXPECT_FALSE(timer.isRunning());
    clock.advanceMs(1000);
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 2.0);
    timer.start();
    clock.advanceMs(1000);
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 1.0);
}

TEST_F(TimerTest, NewDurationAfterARunOutCountsTheTimeSinceItRanOut) {
    Timer timer;
    timer.setDuration(1.0);
    timer.start();
    clock.advanceMs(1000);
    EXPECT_TRUE(timer.expired());
    clock.advanceMs(3000); // queries of a run-out timer do not move the stamp
    EXPECT_TRUE(timer.expired());
    // The new duration replaces the remaining time but not the stamp, which still marks the moment
    // of running out three seconds ago.
    timer.setDuration(2.0);
    EXPECT_TRUE(timer.expired()); // 2 - 3 seconds
}

TEST_F(TimerTest, QueriesWithinOneMillisecondSeeNoTimePass) {
    Timer timer;
    timer.setDuration(1.0);
    timer.start();
    // Time is seen in whole milliseconds: 0.4 and 0.8 ms count as none, yet the fractions are not
    // lost, so 1.2 ms takes off 0.001.
    clock.advance(std::chrono::microseconds(400));
    EXPECT_EQ(timer.getRemaining(), 1.0);
    clock.advance(std::chrono::microseconds(400));
    EXPECT_EQ(timer.getRemaining(), 1.0);
    clock.advance(std::chrono::microseconds(400)); // 1.2 ms since the start
    EXPECT_DOUBLE_EQ(timer.getRemaining(), 0.999);
}

// The duration is what reset(true) goes back to, so the shortened countdown of 1 second does not
// outlast it.
TEST_F(TimerTest, SetRemainingChangesOnlyTheRemainingTime) {
    Timer timer;
    timer.setDuration(4.0);
    timer.setRemaining(1.0);
    EXPECT_EQ(timer.duration, 4.0);
    EXPECT_EQ(timer.getRemaining(), 1.0);
    timer.reset(true);
    EXPECT_EQ(timer.getRemaining(), 4.0);
}

} // namespace
