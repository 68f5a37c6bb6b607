#include "own_x_server.h"
#include "platform_display.h"

#include "vexl/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

// The start-up of the game as far as the crash: its display watched, then, with the
// server killed or not, a crash while nothing is loaded or saved yet.
void crashDuringTheStartUp(bool serverGone) {
    OwnXServer server;
    if (server.name.empty()) {
        std::_Exit(90);
    }
    vexl::App app("Game");
    vexl::detail::watchServer();
    if (serverGone) {
        server.kill();
        // The watch thread has said so, but the start-up goes on until its next check.
        for (int wait = 0; wait < 1000 && !vexl::App::quitSignalled(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const vexl::App::QuitEndsAtOnce nothingToSave;
    std::raise(SIGSEGV);
    std::_Exit(3);
}

} // namespace

// The GL driver reads the replies to its set-up requests unchecked: a server lost
// in the middle of the window's set-up can crash it. With the server gone, that
// crash ends the start-up as the server's loss (status 1 and its line); with the
// server there, it stays a crash.
TEST(DisplayLoss, ACrashDuringTheStartUpWithTheServerGoneEndsAsItsLoss) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::HasSubstr;
    using ::testing::Not;
    EXPECT_EXIT(crashDuringTheStartUp(true), ::testing::ExitedWithCode(1),
                ::testing::AllOf(HasSubstr("Lost the connection to the X server \":"), Not(HasSubstr("DEADLYSIGNAL"))));
    // Killed by the signal, or (sanitized) ended by the sanitizer's report of it.
    EXPECT_EXIT(
        crashDuringTheStartUp(false),
        [](int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 3); },
        Not(HasSubstr("Lost the connection")));
}
