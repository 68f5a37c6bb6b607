#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "vexl/app.h"
#include "vexl/clock.h"

namespace {
template <typename F>
std::string thrownMessage(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<nothing thrown>";
}
} // namespace

TEST(App, OneInstanceAtATime) {
    EXPECT_EQ(thrownMessage([] { vexl::App::instance(); }),
              "vexl::App hasn't been created yet. Create an instance in your main function.");
    {
        vexl::App app("Game");
        EXPECT_EQ(&vexl::App::instance(), &app);
        EXPECT_EQ(app.getDisplayName(), "Game");
        EXPECT_FALSE(app.nearestMagnification());
        app.setNearestMagnification(true);
        EXPECT_TRUE(app.nearestMagnification());
        EXPECT_EQ(thrownMessage([] { vexl::App second("Other"); }),
                  "You may only create one instance of vexl::App.");
        EXPECT_EQ(vexl::App::instance().getDisplayName(), "Game") << "the first App stays current";
    }
    vexl::App again("Again");
    EXPECT_EQ(vexl::App::instance().getDisplayName(), "Again");
}

// While a start-up step that cannot be cut short runs, a quit ends the process
// with status 0 at once; before and after it, the signal is only recorded.
TEST(App, AQuitEndsTheProcessAtOnceOnlyWhileAStepHoldsNothingToSave) {
    for (const int signal : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                vexl::App app("Game");
                const vexl::App::QuitEndsAtOnce nothingToSave;
                std::raise(signal);
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "")
            << "signal " << signal;
    }
    vexl::App app("Game");
    { const vexl::App::QuitEndsAtOnce nothingToSave; }
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(vexl::App::quitSignalled()) << "recorded for the loops once the step is over";
}

// The X server's socket can close under a write as the server dies: while an App
// exists, such a write fails (Xlib then reports the lost connection) instead of
// ending the program by SIGPIPE; once the App is gone, the signal acts as before.
TEST(App, AWriteToAPeerThatHasGoneFailsInsteadOfEndingTheProgram) {
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) {
                std::_Exit(4);
            }
            close(ends[0]);
            vexl::App app("Game");
            const bool failed = write(ends[1], "x", 1) == -1 && errno == EPIPE;
            std::_Exit(failed ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    struct sigaction before {};
    sigaction(SIGPIPE, nullptr, &before);
    { vexl::App app("Game"); }
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(Clock, GetTimeNeverGoesBackAndSleepWaits) {
    const double before = vexl::getTime();
    vexl::sleep(0);
    vexl::sleep(-5);
    vexl::sleep(20);
    const double after = vexl::getTime();
    EXPECT_GE(after - before, 0.019);
    const double fps = vexl::getFPS();
    EXPECT_GT(fps, 0.0);
    vexl::sleep(10);
    EXPECT_LT(vexl::getFPS(), 101.0);
}
