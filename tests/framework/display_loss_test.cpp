#include "platform_display.h"

#include "vexl/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// An X server of the test's own, which it can kill; it dies with the process.
class OwnXServer {
public:
    OwnXServer() {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        char number[32] = "";
        const ssize_t got = read(ends[0], number, sizeof number - 1);
        close(ends[0]);
        if (got > 0) {
            name = ":" + std::string(number, static_cast<std::size_t>(got - (number[got - 1] == '\n' ? 1 : 0)));
        }
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    std::string name;

private:
    pid_t pid_ = -1;
};

// The start-up of the game as far as the crash: its display watched, then, with the
// server killed or not, a crash while nothing is loaded or saved yet.
void crashDuringTheStartUp(bool serverGone) {
    OwnXServer server;
    if (server.name.empty()) {
        std::_Exit(90);
    }
    setenv("DISPLAY", server.name.c_str(), 1);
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
