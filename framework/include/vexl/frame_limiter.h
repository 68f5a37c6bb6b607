#pragma once

#include <cstdint>
#include <functional>

namespace vexl {

// Decides before every frame how long to sleep and how many fixed steps to run,
// so that the steps keep pace with the wall clock while as few frames as needed
// are drawn. Times in seconds.
class FrameLimiter {
public:
    using Clock = std::function<double()>;                       // seconds
    using Sleep = std::function<void(std::int64_t microseconds)>;

    // What the limiter keeps across windows: steps since the last re-measure and
    // when that was.
    struct Counters {
        unsigned stepsSinceLastCheck = 0;
        double lastCheckTime = 0.0;
        bool started = false;
    };
    static Counters& processCounters();
    // vexl::getTime, and sleeping the calling thread.
    static Clock systemClock();
    static Sleep systemSleep();

    explicit FrameLimiter(Counters& counters = processCounters()) : counters_(&counters) {}

    // Steps per second of at least 1 (0 throws std::invalid_argument); at least
    // one step per frame whatever the rate.
    void setStepsPerSecond(unsigned steps);
    unsigned getStepsPerSecond() const;
    // Restarts the warm-up of the re-measure schedule.
    void reset();

    // Re-measures when due, then sleeps before the frame.
    void beginFrame(const Clock& clock, const Sleep& sleep);
    // Counts one step run in this frame.
    void countStep() { ++counters_->stepsSinceLastCheck; }
    const Counters& counters() const { return *counters_; }

    double timePerStep = 1.0 / 60.0;
    unsigned maxStepsPerFrame = 3;
    unsigned stepsPerFrame = 1;
    double sleepPerFrame = 0.0;
    double sleepCorrectionFactor = 1.0;
    double timeSleptSinceLastCheck = 0.0;
    unsigned previousStepsPerFrame = 1;
    double maxFPS = 300.0;
    unsigned numberOfChecks = 0;

private:
    void remeasure(double now);
    Counters* counters_;
};

} // namespace vexl
