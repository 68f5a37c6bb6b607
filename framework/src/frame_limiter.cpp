/*
 * Paces a loop that runs a fixed number of steps per second, by sleeping in each frame and by
 * choosing how many steps share one. beginFrame sleeps according to how far the loop is ahead of
 * or behind its ideal timeline, and from time to time has remeasure derive new values from the
 * speed reached. It reads stepsSinceLastCheck and remeasure zeroes it, so the step loop must count
 * its steps there.
 */
#include "vexl/frame_limiter.h"

#include "vexl/clock.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace vexl {

FrameLimiter::Counters& FrameLimiter::processCounters() {
    static Counters counters;
    return counters;
}

FrameLimiter::Clock FrameLimiter::systemClock() { return getTime; }

FrameLimiter::Sleep FrameLimiter::systemSleep() {
    return [](std::int64_t microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); };
}

void FrameLimiter::setStepsPerSecond(unsigned steps) {
    if (steps == 0) {
        throw std::invalid_argument("Steps per second must be at least 1.");
    }
    // A frame may cover about 0.05 s of steps: 60 per second allows 3.
    timePerStep = 1.0 / steps;
    // Below 10 steps per second the rounding would give 0 steps per frame and the loop would stall.
    maxStepsPerFrame = std::max(1u, static_cast<unsigned>(std::lround(0.05 / timePerStep)));
}

// Rounded: 1 / (1 / 93.0) lies just below 93 and would truncate to 92.
unsigned FrameLimiter::getStepsPerSecond() const { return static_cast<unsigned>(std::lround(1.0 / timePerStep)); }

void FrameLimiter::reset() {
    numberOfChecks = 0;
    sleepCorrectionFactor = 1.0;
    stepsPerFrame = 1;
    maxFPS = 300.0;
}

void FrameLimiter::beginFrame(const Clock& clock, const Sleep& sleep) {
    const double now = clock();
    if (!counters_->started) {
        counters_->started = true;
        counters_->lastCheckTime = now;
    }
    const double target = 1.0 / timePerStep;
    const unsigned steps = counters_->stepsSinceLastCheck;
    // After a reset the checks come after 1 step, then 2, then 3, so the values settle quickly;
    // later they come about once a second.
    if (steps > target || steps > numberOfChecks) {
        remeasure(now);
    }

    const double t0 = clock();
    // The moment the steps so far should have taken: 6 steps at 60 per second end 0.1 s after the
    // check. Being late shortens the sleep, being early lengthens it.
    const double ideal = counters_->lastCheckTime + counters_->stepsSinceLastCheck * timePerStep;
    const double micros = std::round((sleepPerFrame - (t0 - ideal)) * sleepCorrectionFactor * 1e6);
    if (micros > 0) {
        sleep(static_cast<std::int64_t>(micros));
        // Adds the measured time, as a sleep may overrun; remeasure corrects for the difference.
        timeSleptSinceLastCheck += clock() - t0;
    }
}

void FrameLimiter::remeasure(double now) {
    const double target = 1.0 / timePerStep;
    const double steps = counters_->stepsSinceLastCheck;
    const double elapsed = now - counters_->lastCheckTime;
    if (elapsed <= 0.0) {
        return; // no time has passed to measure against; try at the next frame
    }
    ++numberOfChecks;
    const double actual = steps / elapsed;
    // The awake time cannot be shorter than a microsecond: a clock that claims
    // everything was sleep must not divide by zero.
    const double possible = steps / std::max(elapsed - timeSleptSinceLastCheck, 1e-6);

    // If fewer steps per frame made the loop miss its target, the frame rate cap moves halfway to
    // the rate measured; otherwise it creeps up.
    if (previousStepsPerFrame > stepsPerFrame && actual < target) {
        maxFPS = 0.5 * maxFPS + 0.5 * actual / stepsPerFrame;
    } else {
        maxFPS = maxFPS + sleepPerFrame;
    }
    previousStepsPerFrame = stepsPerFrame;
    const double capped = std::min(possible, stepsPerFrame * maxFPS);

    sleepCorrectionFactor += 0.1 * (steps * sleepPerFrame / stepsPerFrame - timeSleptSinceLastCheck);
    if (sleepCorrectionFactor > 2.0) {
        sleepCorrectionFactor = 2.0;
    }
    if (sleepCorrectionFactor <= 0.1) {
        sleepCorrectionFactor = 0.1;
    }

    const double limit = std::min<double>(maxStepsPerFrame, 2.0 * stepsPerFrame);
    // Rounds up unless the excess is tiny: 1.5 gives 2, but 1.01 stays 1. The limit allows at most
    // a doubling per check.
    double n = capped > 0.0 ? std::trunc(target * stepsPerFrame / capped + 0.98) : limit;
    n = std::min(std::max(n, 1.0), limit);
    const unsigned newSteps = static_cast<unsigned>(n);

    // The time a frame covers less the time it is awake: one step at 60 per second with 300
    // possible leaves about 13.3 ms.
    double wanted = newSteps * timePerStep - stepsPerFrame / possible;
    if (wanted < 0.0) {
        wanted = 0.0;
    }
    // Sleep shrinks faster than it grows, so a loop that falls behind recovers quickly.
    const double k = sleepPerFrame > wanted ? 0.95 : 0.55;
    sleepPerFrame += k * (wanted - sleepPerFrame);

    counters_->stepsSinceLastCheck = 0;
    counters_->lastCheckTime = now;
    stepsPerFrame = newSteps;
    timeSleptSinceLastCheck = 0.0;
}

} // namespace vexl
