/*
 * Drives the frame limiter on a simulated clock, so that a minute of frames runs at once and with
 * repeatable timing. Simulation owns both the limiter and the counters handed to it. Its frame()
 * passes beginFrame one callback that reads the clock and one that sleeps by moving it, then
 * counts the granted steps and adds their cost and that of drawing. The tests set the costs, run
 * frames, and judge the limiter by its public fields and by the logs kept for each frame and
 * re-measure.
 */
#include "vexl/frame_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A loop on a simulated clock: steps and draws cost fixed times, sleeps advance
// the clock by what was asked times an oversleep factor.
struct Simulation {
    double now = 0.0;
    double stepCost = 0.001;
    double drawCost = 0.002;
    // At 1.3 a requested sleep of 10 ms moves the clock by 13 ms; at 0 sleeping does not move it
    // at all.
    double oversleep = 1.0;
    double slept = 0.0; // simulated seconds spent sleeping
    // Has to stay above limiter: members are initialised in the order of declaration, and
    // limiter's initialiser uses counters.
    vexl::FrameLimiter::Counters counters;
    vexl::FrameLimiter limiter{counters};
    unsigned steps = 0;
    unsigned frames = 0;
    std::vector<unsigned> stepsPerFrame;    // per frame
    std::vector<unsigned> stepsAtRemeasure; // steps counted since the previous re-measure

    void frame() {
        // Both values are read before beginFrame. A changed numberOfChecks afterwards tells that
        // it re-measured, and the steps that measurement covers are the ones pending here.
        const unsigned checks = limiter.numberOfChecks;
        const unsigned pending = counters.stepsSinceLastCheck;
        limiter.beginFrame([this] { return now; },
                           [this](std::int64_t micros) {
                               now += micros / 1e6 * oversleep;
                               slept += micros / 1e6 * oversleep;
                           });
        if (limiter.numberOfChecks != checks) {
            stepsAtRemeasure.push_back(pending);
        }
        stepsPerFrame.push_back(limiter.stepsPerFrame);
        for (unsigned i = 0; i < limiter.stepsPerFrame; ++i) {
            limiter.countStep();
            ++steps;
            now += stepCost;
        }
        now += drawCost;
        ++frames;
    }
    // Takes a point on the clock, not a duration, so a later stretch needs now added. The last
    // frame may overshoot it, and a clock that stands still would never end the loop.
    void runFor(double seconds) {
        while (now < seconds) {
            frame();
        }
    }
};

TEST(FrameLimiter, FirstFrameRunsOneStepAndTheWarmUpReMeasuresAfterOneTwoThreeSteps) {
    Simulation sim;
    sim.frame();
    EXPECT_EQ(sim.stepsPerFrame.front(), 1u);
    EXPECT_TRUE(sim.stepsAtRemeasure.empty()) << "zero steps are not more than zero checks";
    // Eight re-measures need 1 + 2 + ... + 8 = 36 steps, far fewer than the 180 that three seconds
    // hold at 60 per second.
    sim.runFor(3.0);
    ASSERT_GE(sim.stepsAtRemeasure.size(), 8u);
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(sim.stepsAtRemeasure[i], i + 1) << "re-measure " << i;
    }
    // Once the checks outnumber the step rate, about once per second.
    Simulation settled;
    settled.runFor(60.0);
    // The comparison is strict here too: 60 steps are not more than a rate of 60, so the 61st
    // brings the re-measure.
    EXPECT_EQ(settled.stepsAtRemeasure.back(), 61u);
}

TEST(FrameLimiter, ResetRestartsTheWarmUp) {
    Simulation sim;
    sim.runFor(20.0);
    sim.limiter.reset();
    EXPECT_EQ(sim.limiter.stepsPerFrame, 1u);
    EXPECT_EQ(sim.limiter.maxFPS, 300.0);
    EXPECT_EQ(sim.limiter.sleepCorrectionFactor, 1.0);
    sim.stepsAtRemeasure.clear();
    // Index of the first frame after the reset in stepsPerFrame, which is not cleared.
    const unsigned frames = sim.frames;
    sim.runFor(sim.now + 1.0);
    // The steps left over from before the reset are measured at once, then 2, 3, ...
    ASSERT_GE(sim.stepsAtRemeasure.size(), 3u);
    EXPECT_GE(sim.stepsAtRemeasure[0], 1u);
    EXPECT_EQ(sim.stepsPerFrame[frames], 1u);
    EXPECT_EQ(sim.stepsAtRemeasure[1], 2u);
    EXPECT_EQ(sim.stepsAtRemeasure[2], 3u);
}

TEST(FrameLimiter, StepsPerFrameStayWithinTheMaximumAndAtMostDouble) {
    struct Case {
        unsigned rate;
        unsigned maximum;
    };
    // The maxima fit a twentieth of the rate: 60 / 20 = 3, 100 / 20 = 5, and 30 / 20 = 1.5 taken
    // up to 2.
    for (const Case c : {Case{30, 2}, Case{60, 3}, Case{100, 5}}) {
        SCOPED_TRACE(c.rate);
        Simulation sim;
        sim.limiter.setStepsPerSecond(c.rate);
        EXPECT_EQ(sim.limiter.maxStepsPerFrame, c.maximum);
        EXPECT_EQ(sim.limiter.getStepsPerSecond(), c.rate);
        sim.drawCost = 0.5; // far too slow to keep up
        sim.runFor(20.0);
        unsigned highest = 0;
        // Starts at 1 because each frame is compared with the one before it.
        for (std::size_t i = 1; i < sim.stepsPerFrame.size(); ++i) {
            highest = std::max(highest, sim.stepsPerFrame[i]);
            EXPECT_LE(sim.stepsPerFrame[i], 2 * sim.stepsPerFrame[i - 1]);
        }
        EXPECT_EQ(highest, c.maximum);
    }
}

TEST(FrameLimiter, HoldsSixtyStepsPerSecondOverTenSeconds) {
    struct Case {
        const char* name;
        double drawCost;
        double oversleep;
    };
    // At 60 steps per second a step is due every 16.7 ms. A 30 ms draw needs two steps per frame
    // (32 ms busy of 33.3), a 40 ms draw three (43 ms of 50), which is the maximum for this rate.
    for (const Case c : {Case{"fast drawing", 0.001, 1.0}, Case{"fast drawing, sleeps overrun", 0.001, 1.3},
                         Case{"slow drawing", 0.030, 1.0}, Case{"very slow drawing", 0.040, 1.0}}) {
        SCOPED_TRACE(c.name);
        Simulation sim;
        sim.drawCost = c.drawCost;
        sim.oversleep = c.oversleep;
        sim.runFor(2.0); // settle
        const unsigned before = sim.steps;
        const double start = sim.now;
        const double sleptBefore = sim.slept;
        sim.runFor(start + 10.0);
        const double rate = (sim.steps - before) / (sim.now - start);
        EXPECT_NEAR(rate, 60.0, 1.5);
        if (c.drawCost < 0.01) {
            // Each frame is busy for 2 ms of its 16.7: the rest is slept, not spun.
            EXPECT_GT((sim.slept - sleptBefore) / (sim.now - start), 0.8) << "fast drawing sleeps instead of spinning";
            EXPECT_EQ(sim.limiter.stepsPerFrame, 1u);
        }
    }
}

TEST(FrameLimiter, RefusesZeroAndKeepsAtLeastOneStepPerFrame) {
    vexl::FrameLimiter::Counters counters;
    vexl::FrameLimiter limiter(counters);
    EXPECT_THROW(limiter.setStepsPerSecond(0), std::invalid_argument);
    EXPECT_EQ(limiter.getStepsPerSecond(), 60u);
    limiter.setStepsPerSecond(5);
    EXPECT_EQ(limiter.maxStepsPerFrame, 1u);
    // A rate kept as whole milliseconds per step would show here: 1000 / 93 gives 10, which reads
    // back as 100.
    limiter.setStepsPerSecond(93);
    EXPECT_EQ(limiter.getStepsPerSecond(), 93u);
}

TEST(FrameLimiter, AStoppedClockOrAllSleepDoNotBreakTheSchedule) {
    for (const bool sleepEats : {false, true}) {
        SCOPED_TRACE(sleepEats ? "clock only moves while sleeping" : "clock never moves");
        Simulation sim;
        sim.stepCost = 0.0;
        sim.drawCost = 0.0;
        if (!sleepEats) {
            sim.oversleep = 0.0;
        }
        // Counts frames instead of calling runFor, which would not return while the clock stands
        // still.
        for (int i = 0; i < 500; ++i) {
            sim.frame();
        }
        EXPECT_GE(sim.limiter.stepsPerFrame, 1u);
        EXPECT_LE(sim.limiter.stepsPerFrame, sim.limiter.maxStepsPerFrame);
        // With no time passing between frames, a division by the elapsed time would leave infinity
        // or NaN here.
        EXPECT_TRUE(std::isfinite(sim.limiter.sleepPerFrame));
        EXPECT_TRUE(std::isfinite(sim.limiter.maxFPS));
    }
}

} // namespace
