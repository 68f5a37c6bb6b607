/*
 * Checks that zr_Game::getTime() gives seconds cut to whole milliseconds and never runs backwards,
 * on a clock advanced by hand and on the real one.
 */
#include "zr_engine/src/zr_game.h"
#include "zr_engine/src/zr_game_clock.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Time is cut off, not rounded, and the remainder is kept. After 1 ms another 1,234,567,890 ns
// make 1235.56789 ms, which reads 1.235.
TEST(zr_GameClock, WholeMillisecondsSinceTheFirstReading) {
    zr_test::ManualEngineClock clock;
    EXPECT_EQ(zr_Game::getTime(), 0.0);
    clock.advance(999'999ns);
    EXPECT_EQ(zr_Game::getTime(), 0.0);
    clock.advance(1ns);
    EXPECT_EQ(zr_Game::getTime(), 0.001);
    clock.advance(1'234'567'890ns);
    EXPECT_EQ(zr_Game::getTime(), 1.235);
    clock.advance(3600s);
    EXPECT_EQ(zr_Game::getTime(), 3601.235);
}

// A held stop taken off goes uncounted, and later time counts on from there.
TEST(zr_GameClock, ADiscountedHoldIsNotCounted) {
    zr_test::ManualEngineClock clock;
    clock.advance(2s);
    EXPECT_EQ(zr_Game::getTime(), 2.0);
    clock.advance(5s);
    // The 5 s are taken off the count, so the reading returns to 2.0 and the next 250 ms give
    // 2.25.
    zr_discountEngineClock(5s);
    EXPECT_EQ(zr_Game::getTime(), 2.0);
    clock.advance(250ms);
    EXPECT_EQ(zr_Game::getTime(), 2.25);
}

TEST(zr_GameClock, RealClockNeverGoesBackwards) {
    double previous = zr_Game::getTime();
    for (int i = 0; i < 1000; ++i) {
        const double now = zr_Game::getTime();
        // Readings within one millisecond are equal, so equality is allowed.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
