#include "own_x_server.h"
#include "platform_display.h"
#include "x11_other_client.h"

#include "vexl/app.h"
#include "vexl/platform.h"
#include "vexl/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// A fault for the signal handler, not for the sanitizer's null check.
__attribute__((no_sanitize("null"))) void writeThroughNull() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

void lookAt(volatile char*) {}
void (*volatile seeFrame)(volatile char*) = lookAt;
volatile std::size_t noEnd = SIZE_MAX;

// Each frame's address goes to a call the compiler cannot see through, so the
// calls cannot be made a loop.
[[gnu::noinline]] std::size_t recurse(std::size_t depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    seeFrame(frame);
    if (depth == noEnd) {
        return 0;
    }
    return recurse(depth + 1) + static_cast<std::size_t>(frame[0]);
}

void overflowTheStack() { static_cast<void>(recurse(0)); }

// A window made as the game makes it at its start-up, then a fault of the
// program's own, in that stretch or after it.
enum class When { duringTheStartUp, afterIt };
void faultOfTheProgram(void (*fault)(), When when) {
    vexl::App app("Game");
    std::optional<vexl::App::QuitEndsAtOnce> nothingToSave(std::in_place);
    vexl::showWindow("Game", 64, 36, false, {16, 9}, {16, 9});
    if (when == When::afterIt) {
        nothingToSave.reset();
    }
    fault();
    std::_Exit(3);
}

} // namespace

// A fault of the program's own reaches the handler it had before the start-up,
// with its own address: the sanitizer's, which names that address and reports a
// stack overflow as such; without a sanitizer, the default action. During the
// start-up, with the server there, it passes through the handler that takes a
// lost server's crashes (on a stack of its own: the overflow left none).
TEST(DisplayLoss, AFaultOfTheProgramGetsTheHandlerFromBeforeTheStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::HasSubstr;
    const struct {
        const char* name;
        void (*fault)();
        const char* report;
    } faults[] = {
        {"null write", writeThroughNull, "AddressSanitizer: SEGV on unknown address 0x000000000000"},
        {"deep recursion", overflowTheStack, "AddressSanitizer: stack-overflow on address"},
    };
    for (const When when : {When::afterIt, When::duringTheStartUp}) {
        for (const auto& fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + (when == When::afterIt ? " after" : " during") + " the start-up");
            if (sanitized) {
                EXPECT_EXIT(faultOfTheProgram(fault.fault, when), ::testing::ExitedWithCode(1),
                            ::testing::AllOf(HasSubstr(fault.report), ::testing::Not(HasSubstr("Lost the connection"))));
            } else {
                EXPECT_EXIT(faultOfTheProgram(fault.fault, when), ::testing::KilledBySignal(SIGSEGV), "");
            }
        }
    }
}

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

namespace {

// The window shown, then a request the server refuses, about a resource of the
// program's own or ones it did not make; ends with 2 when the program took it as
// a refusal to end on, else 3.
[[noreturn]] void refusedRequestAbout(bool own) {
    vexl::showWindow("errors", 200, 100, false, {16, 9}, {16, 9});
    SDL_Window* window = vexl::windowPointer->sdl->window;
    if (own) {
        failOnOwnResource(window);
    } else {
        std::fprintf(stderr, "never made 0x%lx\n", failOnWindowsNotMade(window));
    }
    std::_Exit(vexl::xRequestRefused() ? 2 : 3);
}

int timesIn(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

// Only errors about the program's own resources end it, a pixmap freed twice
// among them. One about a window the program did not make, which any program
// can name in a message to the window (one of another client's, gone, or an id
// of the program's own range it never made), is written in one line the first
// time its error and request come, and never again, whatever came between.
TEST(DisplayErrors, OnlyAnErrorAboutAResourceOfTheProgramsOwnEndsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using ::testing::HasSubstr;
    EXPECT_EXIT(refusedRequestAbout(true), ::testing::ExitedWithCode(2),
                HasSubstr("The X server refused a request of the program: BadPixmap (invalid Pixmap parameter); "
                          "request X_FreePixmap (major code 54, minor code 0)"));
    EXPECT_EXIT(refusedRequestAbout(false), ::testing::ExitedWithCode(3), ::testing::Truly([](const std::string& said) {
                    const std::size_t at = said.find("never made 0x");
                    if (at == std::string::npos) {
                        return false;
                    }
                    std::istringstream in(said.substr(at + 13));
                    unsigned long neverMade = 0;
                    in >> std::hex >> neverMade;
                    const std::string start = "The X server refused a request of the program about a resource of "
                                              "another program: BadWindow (invalid Window parameter); request ";
                    std::ostringstream raised;
                    raised << start << "X_ConfigureWindow (major code 12, minor code 0), resource 0x" << std::hex
                           << neverMade << "; going on.\n";
                    return timesIn(said, start) == 3 && timesIn(said, start + "X_MapWindow (major code 8") == 1 &&
                           timesIn(said, start + "X_UnmapWindow (major code 10") == 1 &&
                           timesIn(said, raised.str()) == 1 && said.find("shutting down") == std::string::npos;
                }));
}
