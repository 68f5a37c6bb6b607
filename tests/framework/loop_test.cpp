/*
 * Pins down the order in which the main loop steps, draws, switches and releases works and jobs.
 * Recording doubles append a line to one shared event log from their callbacks, and most tests
 * compare that log, or a count taken during the steps, with what they expect. Hooks let a test
 * quit, switch, throw or advance time from inside a callback, which is where the ordering rules
 * matter. The fixture opens a small window and replaces its clock and sleep, so the loop runs on
 * simulated time.
 */
#include "vexl/app.h"
#include "vexl/loop.h"
#include "vexl/primitives.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Global, so it outlives the works, whose destructors still write to it when a test's locals go
// out of scope. SetUp empties it, which keeps such late entries out of the next test.
std::vector<std::string> events;

// A work that records what the loop does with it; behaviour per test through hooks.
class RecordingWork : public vexl::Work {
public:
    explicit RecordingWork(std::string name) : name_(std::move(name)) {}
    // Logged when the last shared_ptr goes. A test that keeps its own pointer therefore delays
    // this entry, which is why several tests reset theirs before entering the loop.
    ~RecordingWork() override { events.push_back(name_ + " destroyed"); }
    void step() override {
        ++steps;
        events.push_back(name_ + " step");
        // The hook runs after the count and the log entry, so steps == 1 inside it means the first
        // step is under way.
        if (onStep) {
            onStep(*this);
        }
    }
    void draw() override { events.push_back(name_ + " draw"); }
    void handleQuitRequest() override {
        events.push_back(name_ + " quit?");
        // A hook replaces the base class's handling altogether, so it has to call vexl::quit()
        // itself if the loop is to end.
        if (onQuitRequest) {
            onQuitRequest();
        } else {
            vexl::Work::handleQuitRequest();
        }
    }
    void onActivate() override {
        events.push_back(name_ + " activated");
        if (onActivated) {
            onActivated();
        }
    }
    int steps = 0;
    std::function<void(RecordingWork&)> onStep;
    std::function<void()> onQuitRequest;
    std::function<void()> onActivated;

private:
    std::string name_;
};

// Unlike the work above, a job logs no destruction, so expected sequences say nothing about when
// jobs are released.
class RecordingJob : public vexl::Job {
public:
    explicit RecordingJob(std::string name) : name_(std::move(name)) {}
    void step() override {
        events.push_back(name_ + " step");
        if (onStep) {
            onStep();
        }
    }
    void draw() override { events.push_back(name_ + " draw"); }
    std::function<void()> onStep;

private:
    std::string name_;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        events.clear();
        vexl::showWindow("loop", 160, 90, false, {16, 9}, {16, 9});
        // Simulated time: every step takes one step length, sleeps pass at once.
        auto* window = vexl::windowPointer.get();
        window->clock = [this] { return now; };
        // The sleep is given in microseconds and the clock counts seconds: a sleep of 16667 moves
        // now on by 0.016667.
        window->sleep = [this](std::int64_t micros) { now += micros / 1e6; };
    }
    // The window's clock and sleep hold a pointer to this fixture, so the window goes while the
    // fixture still exists.
    void TearDown() override { vexl::destroyWindow(); }
    double now = 0.0;
};

TEST_F(LoopTest, FirstWorkIsCurrentAtOnceWithoutActivation) {
    auto work = std::make_shared<RecordingWork>("first");
    vexl::setWork(work);
    EXPECT_EQ(vexl::getWork(), work);
    // Only a work that replaces another gets onActivate; the first one is installed by setWork
    // itself and logs nothing.
    EXPECT_TRUE(events.empty());
}

TEST_F(LoopTest, TwoSwitchesInOneStepKeepTheSecond) {
    auto first = std::make_shared<RecordingWork>("first");
    vexl::setWork(first);
    std::weak_ptr<RecordingWork> dropped;
    first->onStep = [&](RecordingWork& self) {
        if (self.steps == 1) {
            auto a = std::make_shared<RecordingWork>("a");
            dropped = a;
            // Moved in, so the pending slot holds the only strong reference. The next setWork
            // replaces it and "a" dies there, still inside the step, ahead of "first destroyed" in
            // the log.
            vexl::setWork(std::move(a));
            auto b = std::make_shared<RecordingWork>("b");
            b->onStep = [](RecordingWork&) { vexl::quit(); };
            vexl::setWork(std::move(b));
            EXPECT_EQ(vexl::getWork().get(), &self) << "the pending work is never returned";
        }
    };
    // Leaves the loop as sole owner, so that "first destroyed" is logged at the switch and not at
    // the end of the test.
    first.reset();
    vexl::windowPointer->mainLoop();
    EXPECT_TRUE(dropped.expired());
    // The switch happens at the end of the first step; "a" never becomes current.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "first step");
    EXPECT_EQ(events[1], "a destroyed");
    EXPECT_EQ(events[2], "first destroyed");
    EXPECT_EQ(events[3], "b activated");
    EXPECT_EQ(std::count(events.begin(), events.end(), "a activated"), 0);
    EXPECT_EQ(events.back(), "b destroyed") << "leaving the loop releases the work";
    EXPECT_EQ(vexl::getWork(), nullptr);
}

TEST_F(LoopTest, QuitInTheFirstOfThreeStepsFinishesTheFrame) {
    auto work = std::make_shared<RecordingWork>("w");
    work->onStep = [](RecordingWork& self) {
        if (self.steps == 1) {
            vexl::quit();
        }
    };
    vexl::setWork(work);
    vexl::windowPointer->limiter.stepsPerFrame = 3;
    vexl::windowPointer->mainLoop();
    // quit() is called once, in step 1, yet the request stays raised and is put to the work after
    // each of the three steps. The frame is then drawn once before the loop ends.
    const std::vector<std::string> expected = {"w step", "w quit?", "w step", "w quit?", "w step", "w quit?", "w draw"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(vexl::running());
    EXPECT_EQ(vexl::getWork(), nullptr);
    EXPECT_EQ(work.use_count(), 1);
}

// A quit signal ends the loop without drawing the frame its steps met it in:
// the program ends.
TEST_F(LoopTest, AQuitSignalFinishesTheFrameUndrawn) {
    vexl::App app("loop test");
    auto work = std::make_shared<RecordingWork>("w");
    work->onStep = [](RecordingWork& self) {
        if (self.steps == 1) {
            // Under its default action SIGTERM would kill the test program, so a handler must be
            // in place by now. raise returns once that handler has run, and the step carries on.
            std::raise(SIGTERM);
        }
    };
    vexl::setWork(work);
    vexl::windowPointer->limiter.stepsPerFrame = 3;
    vexl::windowPointer->mainLoop();
    EXPECT_EQ(work->steps, 3) << "the frame's steps all run";
    EXPECT_EQ(std::count(events.begin(), events.end(), "w draw"), 0) << "the frame was drawn";
    EXPECT_FALSE(vexl::running());
}

TEST_F(LoopTest, AWorkCanVetoTheQuit) {
    auto work = std::make_shared<RecordingWork>("w");
    int vetoes = 0;
    work->onStep = [](RecordingWork&) { vexl::quit(); };
    work->onQuitRequest = [&] {
        // Each step asks to quit again. The first four requests are cancelled (vetoes 1 to 4) and
        // the fifth is confirmed, so both counters end at 5.
        if (++vetoes < 5) {
            vexl::cancelQuit();
        } else {
            vexl::quit();
        }
    };
    vexl::setWork(work);
    vexl::windowPointer->mainLoop();
    EXPECT_EQ(vetoes, 5);
    EXPECT_EQ(work->steps, 5);
    // The confirmed quit is still set after the loop has returned; cancelling it makes running()
    // true again.
    vexl::cancelQuit();
    EXPECT_TRUE(vexl::running());
}

TEST_F(LoopTest, JobsRunWithoutAWorkAndNewJobsWaitForTheNextTraversal) {
    auto job = std::make_shared<RecordingJob>("job");
    int jobSteps = 0;
    job->onStep = [&] {
        if (++jobSteps == 1) {
            auto late = std::make_shared<RecordingJob>("late");
            vexl::addJob(late);
        }
        if (jobSteps == 2) {
            vexl::quit();
        }
    };
    vexl::addJob(job);
    vexl::windowPointer->mainLoop();
    // "late" is added during the first step traversal and misses it, but the draw of the same
    // frame already includes it. Hence "late draw" comes before "late step".
    const std::vector<std::string> expected = {"job step", "job draw", "late draw", "job step", "late step",
                                               "job draw", "late draw"};
    EXPECT_EQ(events, expected);
}

TEST_F(LoopTest, WithoutAWorkTheFrameShowsTheHint) {
    auto job = std::make_shared<RecordingJob>("job");
    vexl::addJob(job);
    vexl::windowPointer->draw();
    EXPECT_EQ(events, std::vector<std::string>{"job draw"});
    int dark = 0;
    // The window is 160 by 90, so its centre is (80, 45). The scan covers x from 30 to 159 and y
    // from 40 to 59.
    for (int y = 45 - 5; y < 45 + 15; ++y) {
        for (int x = 80 - 50; x < 160; ++x) {
            unsigned char r = 0, g = 0, b = 0;
            vexl::readPixel(x, y, r, g, b);
            dark += (r < 128 && g < 128 && b < 128) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "the text starts 50 units left of the centre";
}

TEST_F(LoopTest, ASwitchMadeInOnActivateHappensInTheSameStep) {
    auto first = std::make_shared<RecordingWork>("first");
    first->onStep = [](RecordingWork&) {
        auto second = std::make_shared<RecordingWork>("second");
        second->onActivated = [] {
            auto third = std::make_shared<RecordingWork>("third");
            third->onStep = [](RecordingWork&) { vexl::quit(); };
            // Called while "second" is only just being activated. The loop has to look for a
            // pending work again after onActivate, so "second" is destroyed without a step or a
            // draw.
            vexl::setWork(third);
        };
        vexl::setWork(second);
    };
    vexl::setWork(first);
    first.reset();
    vexl::App app("loop test");
    app.mainLoop();
    // App's mainLoop drew "third" at the end of the first frame; its only step, which quits,
    // belongs to the second.
    const std::vector<std::string> expected = {"first step",      "first destroyed", "second activated",
                                               "second destroyed", "third activated", "third draw",
                                               "third step",       "third quit?",     "third draw",
                                               "third destroyed"};
    EXPECT_EQ(events, expected);
}

TEST_F(LoopTest, SwitchingToAnEmptyWorkLeavesNoWorkCurrent) {
    auto first = std::make_shared<RecordingWork>("first");
    first->onStep = [](RecordingWork&) { vexl::setWork(std::shared_ptr<vexl::Work>()); };
    vexl::setWork(first);
    first.reset();
    auto job = std::make_shared<RecordingJob>("job");
    job->onStep = [] {
        // Jobs step before the pending switch is carried out, so the first job step still sees
        // "first" as current. The second finds nullptr and quits.
        if (vexl::getWork() == nullptr) {
            vexl::quit();
        }
    };
    vexl::addJob(job);
    vexl::windowPointer->mainLoop();
    const std::vector<std::string> expected = {"first step", "job step", "first destroyed", "job draw",
                                               "job step",   "job draw"};
    EXPECT_EQ(events, expected);
}

TEST_F(LoopTest, AnExceptionLeavesTheLoopAndReleasesTheWork) {
    auto work = std::make_shared<RecordingWork>("w");
    work->onStep = [](RecordingWork&) { throw std::runtime_error("boom"); };
    vexl::setWork(work);
    EXPECT_THROW(vexl::windowPointer->mainLoop(), std::runtime_error);
    EXPECT_EQ(vexl::getWork(), nullptr);
    // One reference left, the test's own: unwinding released the loop's.
    EXPECT_EQ(work.use_count(), 1);
}

TEST_F(LoopTest, TheLoopKeepsPaceOnTheInjectedClock) {
    auto work = std::make_shared<RecordingWork>("w");
    work->onStep = [this](RecordingWork& self) {
        // The steps alone take 600 x 0.002 = 1.2 simulated seconds. The other 8.8 of the 10 must
        // come from the loop's sleeps.
        now += 0.002;
        if (self.steps == 600) {
            vexl::quit();
        }
    };
    vexl::setWork(work);
    vexl::windowPointer->mainLoop();
    EXPECT_NEAR(now, 10.0, 0.3) << "600 steps at 60 per second";
}

TEST(LoopWithoutWindow, NeedsAWindowExceptCancelQuit) {
    vexl::destroyWindow();
    EXPECT_NO_THROW(vexl::cancelQuit());
    for (const auto& call : std::vector<std::function<void()>>{
             [] { vexl::quit(); }, [] { vexl::running(); }, [] { vexl::getWork(); },
             [] { vexl::setStepsPerSecond(30); }, [] { vexl::resetFrameLimiter(); },
             [] { vexl::addJob(nullptr); }}) {
        EXPECT_THROW(call(), std::runtime_error);
    }
    // Without the fixture there is no SetUp to empty the log.
    events.clear();
    // The raw pointer is owned by setWork from the call on, so the work is destroyed even though
    // the call throws.
    EXPECT_THROW(vexl::setWork(new RecordingWork("orphan")), std::runtime_error);
    EXPECT_EQ(events, std::vector<std::string>{"orphan destroyed"});
}

TEST_F(LoopTest, StepsPerSecondThroughTheWindow) {
    EXPECT_EQ(vexl::getStepsPerSecond(), 60u);
    vexl::setStepsPerSecond(30);
    EXPECT_EQ(vexl::getStepsPerSecond(), 30u);
    EXPECT_EQ(vexl::windowPointer->limiter.maxStepsPerFrame, 2u);
    // A refused rate must leave the earlier one in force, as the next check shows.
    EXPECT_THROW(vexl::setStepsPerSecond(0), std::invalid_argument);
    EXPECT_EQ(vexl::getStepsPerSecond(), 30u);
}

} // namespace
