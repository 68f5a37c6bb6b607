// The game executable as a player meets it, on the X display the tests run
// under: start, intro skipped with Escape, main menu, exit button, and levels
// played on the display's keyboard.

#include "image_files.h"
#include "own_x_server.h"
#include "support/keyboard_runs.h"
#include "support/played_sound.h"
#include "test_clip.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <png.h>
#include <pugixml.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <array>
#include <chrono>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The root window shrunk to a small grid of averaged RGB cells.
constexpr int gridWidth = 48;
constexpr int gridHeight = 27;
using Picture = std::vector<unsigned char>; // gridWidth * gridHeight * 3

// A wait's limit in the game's own processor time, with a limit on the clock for
// a game that stops working altogether. On a busy machine the clock's time for a
// step is whatever share of the machine the game gets: the sanitizer build on two
// cores shared with a stress and other tests takes minutes for what a quiet
// optimised build does in a fraction of a second. The work the step needs hardly
// changes, and a game left waiting works on (drawing under software GL costs
// about a second each second), so the work limit ends a wait that never ends.
struct WorkLimit {
    std::chrono::milliseconds work;
    std::chrono::milliseconds clock;
};

// How long a test waits for what the game is sure to do next: a page or a box shown, a
// button lit, an exit after the Exit button. The fault is that it never comes.
constexpr WorkLimit eventLimit{60s, 5min};

// A window that closes between listing and asking is skipped, not fatal:
// Xlib's default handler would end the test and orphan the game.
int ignoreXError(::Display*, XErrorEvent*) { return 0; }

struct XConnection {
    XConnection() : display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXError); }
    ~XConnection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
    ::Display* display;
};

// The largest shown top-level window (the game's; a GL window's picture is
// not part of the root window's) and its size; the root window when none is shown.
Window gameWindow(::Display* display, int& width, int& height) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    Window window = DefaultRootWindow(display);
    width = 0;
    height = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0) {
            continue;
        }
        if (attributes.map_state == IsViewable && attributes.width * attributes.height > width * height) {
            window = children[i];
            width = attributes.width;
            height = attributes.height;
        }
    }
    if (children) {
        XFree(children);
    }
    return window;
}

XImage* windowImage(::Display* display, int& width, int& height) {
    const Window window = gameWindow(display, width, height);
    return width > 0 ? XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 AllPlanes, ZPixmap)
                     : nullptr;
}

// The game's window shrunk; width and height are its size.
Picture screenshot(::Display* display, int& width, int& height) {
    XImage* image = windowImage(display, width, height);
    Picture picture(gridWidth * gridHeight * 3, 0);
    if (!image) {
        return picture;
    }
    std::vector<double> sums(picture.size(), 0.0);
    std::vector<int> counts(gridWidth * gridHeight, 0);
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int cell = (y * gridHeight / height) * gridWidth + x * gridWidth / width;
            sums[cell * 3] += static_cast<double>((pixel >> 16) & 0xff);
            sums[cell * 3 + 1] += static_cast<double>((pixel >> 8) & 0xff);
            sums[cell * 3 + 2] += static_cast<double>(pixel & 0xff);
            ++counts[cell];
        }
    }
    XDestroyImage(image);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<unsigned char>(sums[i] / std::max(counts[i / 3], 1));
    }
    return picture;
}

// Mean absolute difference per channel, 0 to 255.
double difference(const Picture& a, const Picture& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

double brightness(const Picture& picture) { return difference(picture, Picture(picture.size(), 0)); }

const fs::path referencePath = fs::path(ZR_TEST_FIXTURE_DIR) / "e2e" / "main_menu.ppm";

Picture readReference() {
    std::ifstream in(referencePath, std::ios::binary);
    std::string magic;
    int w = 0;
    int h = 0;
    int max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    Picture picture(gridWidth * gridHeight * 3, 0);
    if (magic != "P6" || w != gridWidth || h != gridHeight || max != 255) {
        return {};
    }
    in.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    return in ? picture : Picture{};
}

void writeReference(const Picture& picture) {
    fs::create_directories(referencePath.parent_path());
    std::ofstream out(referencePath, std::ios::binary);
    out << "P6\n" << gridWidth << " " << gridHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
}

// The game's window at full size as a PPM file.
void saveScreen(::Display* display, const fs::path& file) {
    int width = 0;
    int height = 0;
    XImage* image = windowImage(display, width, height);
    if (!image) {
        return;
    }
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff), static_cast<char>((pixel >> 8) & 0xff),
                                 static_cast<char>(pixel & 0xff)};
            out.write(rgb, 3);
        }
    }
    XDestroyImage(image);
}

// Rows of the game's window that a one-pixel line crosses: in at least half of
// the columns looked at, the row's colour jumps against both rows beside it
// while those two agree. Outlines and picture edges step from one colour to
// another, so they never make such a row across half the width; a seam where a
// picture's edge is sampled against pixels it should not meet does.
std::vector<int> onePixelLineRows(::Display* display) {
    int width = 0;
    int height = 0;
    XImage* image = windowImage(display, width, height);
    std::vector<int> rows;
    if (!image) {
        return rows;
    }
    const auto differ = [image](int x, int y0, int y1) {
        const unsigned long a = XGetPixel(image, x, y0);
        const unsigned long b = XGetPixel(image, x, y1);
        for (const int shift : {16, 8, 0}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)) > 8) {
                return true;
            }
        }
        return false;
    };
    constexpr int columnStep = 8;
    for (int y = 1; y + 1 < height; ++y) {
        int crossed = 0;
        int columns = 0;
        for (int x = columnStep / 2; x < width; x += columnStep, ++columns) {
            crossed += differ(x, y, y - 1) && differ(x, y, y + 1) && !differ(x, y - 1, y + 1) ? 1 : 0;
        }
        if (crossed * 2 >= columns) {
            rows.push_back(y);
        }
    }
    XDestroyImage(image);
    return rows;
}

// Environment variables set for the game on top of those every run gets; an
// empty value unsets the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The game started in folder with the per-user folder below home, its
// standard output and error going to a file (in home unless named).
class GameProcess {
public:
    GameProcess(const fs::path& folder, const fs::path& home, const fs::path& output = {},
                const Environment& environment = {})
        : errorFile(output.empty() ? home / "stderr.txt" : output) {
        fs::create_directories(home);
        pid = fork();
        if (pid == 0) {
            // The game never outlives the test, and never holds the test's output open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(folder.c_str()) != 0) {
                _exit(90);
            }
            std::freopen(errorFile.c_str(), "w", stderr);
            dup2(fileno(stderr), STDOUT_FILENO);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            setenv("ZANDRELO_NO_DIALOG", "1", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            for (const auto& [name, value] : environment) {
                if (value.empty()) {
                    unsetenv(name.c_str());
                } else {
                    setenv(name.c_str(), value.c_str(), 1);
                }
            }
            execl(ZANDRELO_EXECUTABLE, ZANDRELO_EXECUTABLE, static_cast<char*>(nullptr));
            _exit(91);
        }
    }
    ~GameProcess() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit status once the process ended within the time, else -1. Looks at least once,
    // so that running() sees an ended process.
    int waitFor(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (!exited) {
            int status = 0;
            rusage usage{};
            if (!exited && wait4(pid, &status, WNOHANG, &usage) == pid) {
                exited = true;
                const auto seconds = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
                usedAtExit = std::chrono::duration_cast<std::chrono::milliseconds>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
                exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (Clock::now() >= end) {
                return -1;
            } else {
                std::this_thread::sleep_for(20ms);
            }
        }
        return exitStatus;
    }
    // The exit status once the process ended within the limit, else -1.
    int waitFor(WorkLimit limit);
    bool running() { return waitFor(0ms) == -1; }
    void signal(int number) { kill(pid, number); }
    pid_t id() const { return pid; }
    // The processor time the game has used so far, all its threads; once it
    // has ended, all it used.
    std::chrono::milliseconds processorTime() {
        if (exited) {
            return usedAtExit;
        }
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2)); // after the name, which may hold blanks
        std::string field;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            ticks += i >= 14 ? std::stol(field) : 0; // user and system time
        }
        return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
    }

    std::string errorText() const {
        std::ifstream in(errorFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path errorFile;
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = -1;
    std::chrono::milliseconds usedAtExit{0};
};

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
}

// A point of the UI's 1280 by 720 canvas, which is scaled to the window's
// height and centred, in window pixels.
struct WindowPoint {
    int x;
    int y;
};
WindowPoint onWindow(int width, int height, double x, double y) {
    const double unit = height / 720.0;
    const int left = static_cast<int>((width - 1280 * unit) / 2);
    return {left + static_cast<int>(x * unit), static_cast<int>(y * unit)};
}

void movePointer(WindowPoint point) {
    xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y));
}

// The looks of a menu button's fill (the data scripts' button colours), as the
// style sheet picks them: plain, under the pointer or focused, held down.
enum class Look { none, plain, hovered, pressed };

// Mean colour of a 5 by 5 pixel patch of the game's window.
std::array<double, 3> patchColour(::Display* display, WindowPoint point) {
    int width = 0;
    int height = 0;
    const Window window = gameWindow(display, width, height);
    std::array<double, 3> mean{};
    XImage* image = width > 0 ? XGetImage(display, window, point.x - 2, point.y - 2, 5, 5, AllPlanes, ZPixmap) : nullptr;
    if (!image) {
        return mean;
    }
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            mean[0] += static_cast<double>((pixel >> 16) & 0xff) / 25.0;
            mean[1] += static_cast<double>((pixel >> 8) & 0xff) / 25.0;
            mean[2] += static_cast<double>(pixel & 0xff) / 25.0;
        }
    }
    XDestroyImage(image);
    return mean;
}

Look lookAt(::Display* display, WindowPoint point) {
    static constexpr std::array<std::pair<Look, std::array<double, 3>>, 3> fills{{
        {Look::plain, {0xc0, 0x70, 0x2a}},
        {Look::hovered, {0xd9, 0x8a, 0x3a}},
        {Look::pressed, {0x9a, 0x55, 0x20}},
    }};
    const std::array<double, 3> colour = patchColour(display, point);
    for (const auto& [look, fill] : fills) {
        if (std::abs(colour[0] - fill[0]) < 12 && std::abs(colour[1] - fill[1]) < 12 && std::abs(colour[2] - fill[2]) < 12) {
            return look;
        }
    }
    return Look::none;
}

// A button of the shown page, known by its canvas centre and the distance from
// it to two spots of its fill left and right of its text.
struct Button {
    double x;
    double y;
    double fillOffset = 120;
};

// The look of the button when both its spots show the same one, else none.
Look buttonLook(::Display* display, int width, int height, const Button& button) {
    const Look left = lookAt(display, onWindow(width, height, button.x - button.fillOffset, button.y));
    const Look right = lookAt(display, onWindow(width, height, button.x + button.fillOffset, button.y));
    return left == right ? left : Look::none;
}

// Whether a wait's limit has passed: one on the clock, or one on the game's work too.
class Deadline {
public:
    Deadline(GameProcess& game, std::chrono::milliseconds limit) : game(game), clockEnd(Clock::now() + limit) {}
    Deadline(GameProcess& game, WorkLimit limit)
        : game(game), clockEnd(Clock::now() + limit.clock), workEnd(game.processorTime() + limit.work) {}
    bool passed() const { return Clock::now() >= clockEnd || (workEnd && game.processorTime() >= *workEnd); }

private:
    GameProcess& game;
    Clock::time_point clockEnd;
    std::optional<std::chrono::milliseconds> workEnd;
};

int GameProcess::waitFor(WorkLimit limit) {
    const Deadline end(*this, limit);
    int status = waitFor(0ms);
    while (status == -1 && !end.passed()) {
        std::this_thread::sleep_for(20ms);
        status = waitFor(0ms);
    }
    return status;
}

// Waits until the test holds or the limit passes (a duration on the clock, or a
// WorkLimit); false if the game ended.
template <typename Limit, typename Test>
bool waitUntil(GameProcess& game, Limit limit, Test test) {
    const Deadline end(game, limit);
    while (!end.passed() && game.running()) {
        if (test()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return test();
}

template <typename Limit>
bool buttonShown(::Display* display, GameProcess& game, int width, int height, const Button& button, Limit limit) {
    return waitUntil(game, limit, [&] { return buttonLook(display, width, height, button) != Look::none; });
}

// A click that lands: once the page shows the button (so it is laid out), the
// pointer goes onto it and, once the button is drawn under the pointer (the game
// has taken the pointer's arrival), is held down until the button is drawn
// pressed, then let go over it. False (with the button released) when the
// button never shows, or never shows pressed.
bool clickButton(::Display* display, GameProcess& game, int width, int height, const Button& button) {
    if (!buttonShown(display, game, width, height, button, eventLimit)) {
        return false;
    }
    movePointer(onWindow(width, height, button.x, button.y));
    // A press that comes with the pointer's arrival may be taken before it, or
    // dropped as the click that gives the window the focus. A button drawn
    // alike under the pointer would only cost the wait.
    waitUntil(game, WorkLimit{2s, 60s}, [&] {
        const Look look = buttonLook(display, width, height, button);
        return look == Look::hovered || look == Look::pressed;
    });
    xdotool("mousedown 1");
    const bool pressed =
        waitUntil(game, eventLimit, [&] { return buttonLook(display, width, height, button) == Look::pressed; });
    xdotool("mouseup 1");
    return pressed;
}

class ZandreloE2e : public ::testing::Test {
protected:
    ZandreloE2e() : scratch(fs::temp_directory_path() / ("zandrelo_e2e_" + std::to_string(getpid()))) {
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    ~ZandreloE2e() override { fs::remove_all(scratch); }

    fs::path scratch;
};

// How far a screenshot is from the reference picture of the main menu: as far as
// can be without a reference. Closer than menuLikeness, it shows the menu.
double fromMainMenu(const Picture& shot, const Picture& reference) {
    return reference.empty() ? 255.0 : difference(shot, reference);
}
constexpr double menuLikeness = 12.0;

// What ends the wait for the intro. The clip plays on the clock and its player
// drops late pictures, so a game starved through the whole clip may draw none of
// them: a wait that only needs the game past its start also takes the main menu.
enum class IntroWait { shown, shownOrPassed };

// Waits for the intro: a picture that is neither black nor the menu.
void waitForIntro(::Display* display, GameProcess& game, Picture& shot, int& width, int& height,
                  IntroWait wait = IntroWait::shown) {
    const Picture reference = readReference();
    double fromMenu = 255.0;
    bool introShown = false;
    bool passed = false;
    const Deadline end(game, eventLimit);
    while (!end.passed() && game.running() && !introShown && !passed) {
        std::this_thread::sleep_for(100ms);
        shot = screenshot(display, width, height);
        const bool drawn = brightness(shot) > 20.0;
        fromMenu = fromMainMenu(shot, reference);
        introShown = drawn && fromMenu > 30.0;
        passed = wait == IntroWait::shownOrPassed && drawn && fromMenu < menuLikeness;
    }
    ASSERT_TRUE(introShown || passed) << "no intro; the last picture's brightness " << brightness(shot)
                                      << ", its difference from the menu " << fromMenu << ", the game "
                                      << (game.running() ? "running" : "ended") << " after "
                                      << game.processorTime().count() << " ms of work\n"
                                      << game.errorText();
}

// Waits for the main menu drawn over its background, pressing Escape meanwhile
// when skipping. ZR_E2E_WRITE_REFERENCE=1 writes the picture after 40 s as the
// new reference. Leaves the last picture in shot.
void waitForMainMenu(::Display* display, GameProcess& game, Picture& shot, int& width, int& height, bool skipping) {
    const Picture reference = readReference();
    const bool writing = std::getenv("ZR_E2E_WRITE_REFERENCE") != nullptr;
    bool menuShown = false;
    const auto skipped = Clock::now();
    const Deadline end(game, eventLimit);
    while (!end.passed() && game.running()) {
        if (skipping) {
            xdotool("key Escape");
        }
        std::this_thread::sleep_for(500ms);
        shot = screenshot(display, width, height);
        if (writing && Clock::now() > skipped + 40s) {
            writeReference(shot);
            menuShown = true;
            break;
        }
        if (!writing && fromMainMenu(shot, reference) < menuLikeness) {
            menuShown = true;
            break;
        }
    }
    ASSERT_TRUE(menuShown) << "no main menu; picture differs from the reference by "
                           << fromMainMenu(shot, reference) << ", brightness "
                           << brightness(shot) << "\n"
                           << game.errorText();
}

// Waits for the intro (or the menu after it), skips it with Escape and waits for
// the main menu.
void reachMainMenu(::Display* display, GameProcess& game, Picture& shot, int& width, int& height) {
    waitForIntro(display, game, shot, width, height, IntroWait::shownOrPassed);
    if (!::testing::Test::HasFatalFailure()) {
        waitForMainMenu(display, game, shot, width, height, true);
    }
}

// What the window's close button sends: the window manager's delete request.
void closeGameWindow(::Display* display) {
    int width = 0;
    int height = 0;
    const Window window = gameWindow(display, width, height);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The lines of a run's output that hold an assertion report or an absolute path
// (a word starting with '/'), which a normal run never prints.
std::string alarmingLines(const std::string& output) {
    std::istringstream lines(output);
    std::string alarming;
    for (std::string line; std::getline(lines, line);) {
        bool absolutePath = false;
        for (std::size_t at = line.find('/'); at != std::string::npos && !absolutePath; at = line.find('/', at + 1)) {
            absolutePath = (at == 0 || std::string(" '\"(=:").find(line[at - 1]) != std::string::npos) &&
                           at + 1 < line.size() && std::isalnum(static_cast<unsigned char>(line[at + 1]));
        }
        if (absolutePath || line.find("Assertion") != std::string::npos) {
            alarming += line + "\n";
        }
    }
    return alarming;
}

TEST_F(ZandreloE2e, IntroSkippedMenuDrawnExitButtonEndsWithStatusZeroAndSavesTheConfiguration) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    waitForMainMenu(x.display, game, shot, width, height, true);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_GT(brightness(shot), 20.0) << "the menu is drawn, not black";

    // The exit button, the last of the five buttons of the main page's column.
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 522})) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
    EXPECT_EQ(alarmingLines(game.errorText()), "") << "a normal start prints nothing alarming";
}

TEST_F(ZandreloE2e, ClosingTheWindowDuringTheIntroEndsOnlyTheIntro) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    GameProcess game(PROJECT_DIR, scratch / "home");
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    closeGameWindow(x.display);
    waitForMainMenu(x.display, game, shot, width, height, false);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 522})) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
}

// A data folder that links every file of the shipped one but the files named
// by their paths below it ("xml/persistence/config.xml"), which it holds with
// the contents given, or leaves out for no contents.
using ChangedFiles = std::map<std::string, std::optional<std::string>>;
void mirrorDataFolder(const fs::path& copy, const ChangedFiles& changed, const fs::path& below = {}) {
    const fs::path shipped = fs::path(PROJECT_DIR) / "data";
    fs::create_directories(copy / below);
    for (const auto& entry : fs::directory_iterator(shipped / below)) {
        const fs::path path = below / entry.path().filename();
        const std::string name = path.generic_string();
        const auto own = changed.find(name);
        const auto inside = changed.lower_bound(name + "/");
        if (own != changed.end()) {
            if (own->second) {
                std::ofstream(copy / path, std::ios::binary) << *own->second;
            }
        } else if (inside != changed.end() && inside->first.rfind(name + "/", 0) == 0) {
            mirrorDataFolder(copy, changed, path);
        } else {
            fs::create_symlink(entry.path(), copy / path);
        }
    }
}

// How many times the game has printed the text so far.
int timesSaid(const GameProcess& game, const std::string& text) {
    const std::string said = game.errorText();
    int count = 0;
    for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// A game folder in scratch whose data folder is such a mirror.
fs::path gameFolderWith(const fs::path& scratch, const ChangedFiles& changed) {
    mirrorDataFolder(scratch / "game" / "data", changed);
    return scratch / "game";
}

TEST_F(ZandreloE2e, MissingResourceListPrintsTheErrorAndExitsWithStatusZero) {
    GameProcess game(gameFolderWith(scratch, {{"resources.xml", std::nullopt}}), scratch / "home");
    EXPECT_EQ(game.waitFor(eventLimit), 0);
    EXPECT_NE(game.errorText().find("resources.xml"), std::string::npos) << game.errorText();
}

TEST_F(ZandreloE2e, ADamagedWindowIconEndsTheGameWithTheIconsError) {
    GameProcess game(gameFolderWith(scratch, {{"icon_a_512.png", "not a picture"}}), scratch / "home");
    EXPECT_EQ(game.waitFor(eventLimit), 0);
    EXPECT_NE(game.errorText().find("Error: Error reading signature bytes.\n"), std::string::npos)
        << game.errorText();
}

// The shipped style sheet of the menu.
std::string shippedMenuSheet() {
    std::ifstream in(fs::path(PROJECT_DIR) / "data" / "ui" / "menu.rcss", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ZandreloE2e, ADamagedResourceListOrMainPageEndsTheGameNamingTheDamagedFile) {
    // The shipped sheet cut before its last rule's closing brace: that rule is lost.
    const std::string sheet = shippedMenuSheet();
    const std::string unclosed = sheet.substr(0, sheet.rfind('}'));
    const std::string lastRuleLine = std::to_string(1 + std::count(sheet.begin(), sheet.begin() + static_cast<std::ptrdiff_t>(sheet.rfind('{')), '\n'));
    struct Case {
        std::string file;
        std::optional<std::string> content; // none: the file is missing
        std::string error;
    } cases[] = {
        {"resources.xml", "<?xml version=\"1.0\"?>\n<Resourc", "Error: Couldn't load resources.xml"},
        {"resources.xml", "<Assets><GFX fileName=\"menu/menu_sky.png\"/></Assets>", "Error: Couldn't load resources.xml"},
        {"ui/menu.rcss", "", "Error: Couldn't load ui/main.rml: could not read style sheet 'ui/menu.rcss'"},
        {"ui/menu.rcss", std::nullopt, "Error: Couldn't load ui/main.rml: could not read style sheet 'ui/menu.rcss'"},
        {"ui/menu.rcss", "\x89PNG\r\n\x1a\n garbage", "Error: Couldn't load ui/main.rml: ui/menu.rcss:1: "},
        {"ui/menu.rcss", unclosed, "Error: Couldn't load ui/main.rml: ui/menu.rcss:" + lastRuleLine + ": block not closed"},
        {"ui/main.rml", "<rml>\n<head>\n  <title>Zandrelo</ti", "Error: Couldn't load ui/main.rml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + (c.content ? c.content->substr(0, 40) : "missing"));
        fs::remove_all(scratch);
        GameProcess game(gameFolderWith(scratch, {{c.file, c.content}}), scratch / "home");
        // Past the intro; the main page is the first to need the menu's files.
        const auto end = Clock::now() + 90s;
        while (Clock::now() < end && game.running()) {
            xdotool("key Escape");
            std::this_thread::sleep_for(500ms);
        }
        EXPECT_EQ(game.waitFor(eventLimit), 0);
        EXPECT_NE(game.errorText().find(c.error), std::string::npos) << game.errorText();
    }
}

std::string fileText(const fs::path& file);

// A sanitized game whose leaks are reported when it ends (the test command turns
// leak checking off for the GL tests), with the system libraries' own leaks
// suppressed by name. Mesa unloads its software driver as the window goes, before
// the check at exit, which could then neither name the driver's memory nor see
// the driver's data still holding it: the driver is kept loaded.
Environment leaksReported() {
    Environment environment{{"ASAN_OPTIONS", "detect_leaks=1"},
                            {"LSAN_OPTIONS", "suppressions=" PROJECT_DIR "/tests/lsan.supp"}};
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"}) {
        if (const fs::path driver = fs::path(folder) / "swrast_dri.so"; fs::exists(driver)) {
            environment.emplace_back("LD_PRELOAD", driver.string());
            break;
        }
    }
    return environment;
}

// A start to its error: up to some 8 s of work in the sanitized build, and about
// 190 s on the clock there on two cores shared with a stress; the clock's limit is
// for a game that stops working altogether.
constexpr WorkLimit errorExitLimit{60s, 15min};

// An error while the game is made, or while the intro plays, ends the game with
// its message through the same tear-down as any quit: the configuration is
// saved, and nothing the game made is left behind.
TEST_F(ZandreloE2e, AnErrorWhileTheGameStartsEndsItThroughItsTearDown) {
    // Nine channels have no order to mix down by.
    zrvideo::test::TestClip nineChannels;
    nineChannels.frames = 0;
    nineChannels.channels = 9;
    nineChannels.seconds = 0.5;
    zrvideo::test::writeTestClip(scratch / "nine.ogg", nineChannels);
    // Its silent sound's first page ends some 6 s in, after 350 pictures of a
    // page each, far more than the player queues before it starts (150): the
    // sound is refused while the intro plays, once its skip test has built the
    // game.
    zrvideo::test::TestClip lateSound = nineChannels;
    lateSound.frames = 600;
    lateSound.fps = 60;
    lateSound.pagePerPicture = true;
    lateSound.seconds = 10.0;
    lateSound.level = 0.0f;
    zrvideo::test::writeTestClip(scratch / "intro.ogv", lateSound);
    const auto refused = [](const std::string& file) { return "Error: Unsupported number of channels (" + file + ").\n"; };
    struct Case {
        std::string file;
        std::string content;
        std::string error;
        bool skipIntro;
    } cases[] = {
        // The game's work is made: its sound manager, then its menu and music.
        {"sfx/bgm/menu.ogg", fileText(scratch / "nine.ogg"), refused("sfx/bgm/menu.ogg"), true},
        {"sfx/bark_1.ogg", fileText(scratch / "nine.ogg"), refused("sfx/bark_1.ogg"), true},
        // The intro plays, and its first step makes the game, with its kinds.
        {"intro/intro.ogv", fileText(scratch / "intro.ogv"), refused("intro/intro.ogv"), false},
        {"xml/quenviks/dandrik.xml", "<kind", "Error: Konnte XML Datei nicht laden: quenviks/dandrik.xml\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path folder = scratch / fs::path(c.file).stem();
        const fs::path home = folder / "home";
        const auto started = Clock::now();
        GameProcess game(gameFolderWith(folder, {{c.file, c.content}}), home, {}, leaksReported());
        const Deadline end(game, errorExitLimit);
        while (!end.passed() && game.running()) {
            if (c.skipIntro) {
                xdotool("key Escape");
            }
            std::this_thread::sleep_for(200ms);
        }
        const std::string said = game.errorText();
        EXPECT_EQ(game.waitFor(0ms), 0) << said;
        std::cout << c.file << ": ended after " << game.processorTime().count() << " ms of work, "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()
                  << " ms on the clock" << std::endl;
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << said;
    }
}

TEST_F(ZandreloE2e, PerUserFilesNestedTooDeepAreReadAsDefaultsAndTheGameRunsAndExitsWithStatusZero) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    std::string nest;
    nest.reserve(700'000);
    for (int i = 0; i < 100'000; ++i) {
        nest += "<a>";
    }
    for (int i = 0; i < 100'000; ++i) {
        nest += "</a>";
    }
    std::vector<fs::path> files;
    for (const char* name : {"config.xml", "persistence.xml", "trophies.xml", "achievements.xml", "eggs.xml"}) {
        files.push_back(persistence / name);
    }
    // Every map's and pack's progress file.
    const fs::path maps = fs::path(PROJECT_DIR) / "data" / "xml" / "maps";
    for (const auto& entry : fs::recursive_directory_iterator(maps)) {
        if (entry.path().extension() == ".xml") {
            files.push_back(persistence / "maps" / fs::relative(entry.path(), maps));
        }
    }
    for (const fs::path& file : files) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << nest;
    }

    GameProcess game(PROJECT_DIR, home);
    Picture shot;
    int width = 0;
    int height = 0;
    reachMainMenu(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    // The exit button, the last of the five buttons of the main page's column.
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 522})) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string said = game.errorText();
    for (const char* name : {"persistence.xml", "trophies.xml", "achievements.xml"}) {
        EXPECT_NE(said.find(std::string(name) + "' nests its elements deeper"), std::string::npos) << name << said;
    }
}

// Pictures of each screen of a run, kept in the build folder only when the
// test failed.
class ScreenRecord {
public:
    ScreenRecord(::Display* display, fs::path scratch, std::string name)
        : display(display), folder(std::move(scratch)), kept(fs::path(E2E_ARTEFACT_DIR) / std::move(name)) {
        fs::create_directories(folder);
    }
    ~ScreenRecord() {
        if (::testing::Test::HasFailure()) {
            fs::remove_all(kept);
            fs::create_directories(kept.parent_path());
            fs::copy(folder, kept, fs::copy_options::recursive);
            std::cerr << "screens of the run kept in " << kept << "\n";
        }
    }
    void take(const std::string& screen) {
        char number[16]; // room for any int
        std::snprintf(number, sizeof number, "%02d_", ++count);
        saveScreen(display, folder / (number + screen + ".ppm"));
    }

private:
    ::Display* display;
    fs::path folder;
    fs::path kept;
    int count = 0;
};

// A recorded level input played on the keyboard of the display: the step
// numbers become 60ths of a second from the start. The keys of all actions
// whose step has come go out together, in the script's order; jump and bark
// are taps (pressed and released at once), which the game keeps for its next
// step, as the script's press for one step.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const fs::path& file) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line.substr(0, line.find('#')));
            int step = 0;
            if (!(words >> step)) {
                continue;
            }
            for (std::string action; words >> action;) {
                actions.push_back({step, action});
            }
        }
        std::stable_sort(actions.begin(), actions.end(),
                         [](const Action& a, const Action& b) { return a.step < b.step; });
    }
    ~ScriptPlayer() { xdotool("keyup d keyup a"); }

    bool empty() const { return actions.empty(); }
    void start() { started = Clock::now(); }
    // Plays every action whose step has come.
    void poll() {
        const auto steps = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count() * 60 / 1000;
        std::string keys;
        for (; next < actions.size() && actions[next].step <= steps; ++next) {
            const std::string& action = actions[next].action;
            if (action == "right") {
                keys += " keyup a keydown d";
            } else if (action == "left") {
                keys += " keyup d keydown a";
            } else if (action == "stop") {
                keys += " keyup d keyup a";
            } else if (action == "jump") {
                keys += " key --delay 0 space";
            } else if (action == "bark") {
                keys += " key --delay 0 Shift_L";
            }
        }
        if (!keys.empty()) {
            xdotool(keys.substr(1));
            played << "step " << steps << " (" << actions[next - 1].step << "):" << keys << "\n";
        }
    }
    // When each action went out: the step it was due in (in brackets) and the step of the clock.
    std::string log() const { return played.str(); }

private:
    struct Action {
        long step;
        std::string action;
    };
    std::vector<Action> actions;
    std::size_t next = 0;
    Clock::time_point started = Clock::now();
    std::ostringstream played;
};

// Plays the script from now on until done() holds (asked ten times a second),
// the game ends or the time runs out; false if done() never held. The script
// is looked at every two milliseconds, so its keys go out within a step of
// their time.
template <typename Done>
bool playScript(GameProcess& game, ScriptPlayer& script, std::chrono::milliseconds limit, Done done) {
    script.start();
    const auto end = Clock::now() + limit;
    auto look = Clock::now();
    while (Clock::now() < end && game.running()) {
        script.poll();
        if (Clock::now() >= look) {
            if (done()) {
                return true;
            }
            look = Clock::now() + 100ms;
        }
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until the shown picture differs from before: the next page is drawn.
bool pictureChanged(::Display* display, GameProcess& game, const Picture& before) {
    return waitUntil(game, eventLimit, [&] {
        int w = 0;
        int h = 0;
        return difference(screenshot(display, w, h), before) > 4.0;
    });
}

TEST_F(ZandreloE2e, WholeRoadFromTheMainMenuThroughAWonLevelToTheNextAndBackOutSavesTheProgress) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    // The first pack's first two maps, as the built-in map list orders them.
    const fs::path firstRecord = persistence / "maps" / "LP1" / "0001.xml";
    const fs::path secondRecord = persistence / "maps" / "LP1" / "008_Level20.xml";
    ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / "LP1" / "0001.txt");
    ASSERT_FALSE(script.empty()) << "the first map's input script";
    ScreenRecord screens(x.display, scratch / "screens", "whole_road");
    GameProcess game(PROJECT_DIR, home);
    Picture shot;
    int width = 0;
    int height = 0;
    reachMainMenu(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    screens.take("main_menu");

    // Layout of the 1280 by 720 canvas: the main page's "Maps" is its second
    // button, "Exit" its fifth; a list's first entry and its "Back" button; the
    // level-end screen's first button is "Next"; the pause menu's third is
    // "Exit"; the level's HUD has its round pause button in the top-left corner.
    const Button maps{640, 282};
    const Button exitGame{640, 522};
    const Button firstEntry{560, 145, 200};
    const Button back{640, 648};
    const Button next{280, 232};
    const Button exitLevel{640, 440};
    const Button hudPause{56, 56, 16};
    // Each click waits for its button, and then for the page it leads to to be drawn.
    const auto hop = [&](const Button& button) {
        const Picture before = screenshot(x.display, width, height);
        return clickButton(x.display, game, width, height, button) && pictureChanged(x.display, game, before);
    };

    ASSERT_TRUE(hop(maps)) << "no pack list";
    screens.take("pack_list");
    ASSERT_TRUE(hop(firstEntry)) << "no map list";
    screens.take("map_list");
    // The level runs once its HUD is drawn (a level takes its time to load on a
    // busy machine); then its script plays until the level-end screen has saved
    // the first map's record as completed.
    ASSERT_TRUE(clickButton(x.display, game, width, height, firstEntry)) << "no map entry";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPause, eventLimit)) << "no level started\n" << game.errorText();
    screens.take("first_map");
    const bool completed = playScript(game, script, 180s, [&] {
        return fileText(firstRecord).find("completed=\"1\"") != std::string::npos;
    });
    xdotool("keyup d keyup a");
    screens.take(completed ? "level_end" : "first_map_not_won");
    ASSERT_TRUE(completed) << "the first map was not won\n" << game.errorText();

    // "Next" starts the second map; pause and "Exit" leave it for the map list,
    // which saves the pack's progress.
    ASSERT_TRUE(buttonShown(x.display, game, width, height, next, eventLimit)) << "no level-end screen";
    screens.take("level_end_screen");
    ASSERT_TRUE(clickButton(x.display, game, width, height, next)) << "no next button";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPause, eventLimit)) << "no second map\n" << game.errorText();
    screens.take("second_map");
    EXPECT_FALSE(fs::exists(persistence / "maps" / "LP1" / "mappack.xml"));
    // Escape held until the pause menu is drawn, so the level's step has seen it.
    xdotool("keydown Escape");
    const bool paused = buttonShown(x.display, game, width, height, exitLevel, eventLimit);
    xdotool("keyup Escape");
    screens.take("pause_menu");
    ASSERT_TRUE(paused) << "no pause menu\n" << game.errorText();
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitLevel)) << "no exit in the pause menu";
    const bool packSaved = waitUntil(game, eventLimit, [&] { return fs::exists(persistence / "maps" / "LP1" / "mappack.xml"); });
    EXPECT_TRUE(packSaved) << "no way from the second map's pause menu to the map list\n" << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, back, eventLimit)) << "no map list";
    screens.take("map_list_again");

    // Back to the pack list, back to the main page, "Exit".
    ASSERT_TRUE(hop(back)) << "no pack list";
    ASSERT_TRUE(hop(back)) << "no main page";
    screens.take("main_menu_again");
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitGame)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();

    const std::string first = fileText(firstRecord);
    EXPECT_NE(first.find("completed=\"1\""), std::string::npos) << first;
    EXPECT_NE(first.find("leader_saved=\"1\""), std::string::npos) << first;
    const std::string second = fileText(secondRecord);
    EXPECT_NE(second.find("unlocked=\"1\""), std::string::npos) << second;
    EXPECT_NE(second.find("completed=\"0\""), std::string::npos) << second;
    const std::string statistics = fileText(persistence / "persistence.xml");
    EXPECT_NE(statistics.find("levels_started"), std::string::npos) << statistics;
    EXPECT_EQ(statistics.find("levels_started=\"0\""), std::string::npos) << statistics;
}

// Runs that go through the main menu on the display.
class ZandreloMenuE2e : public ZandreloE2e {
protected:
    // Waits for the game's main menu; afterwards width and height are its window's.
    void reachMenu(GameProcess& game) {
        ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
        Picture shot;
        reachMainMenu(x.display, game, shot, width, height);
    }
    // Clicks the button and waits for the page it leads to.
    bool hop(GameProcess& game, const Button& button) {
        const Picture before = screenshot(x.display, width, height);
        return clickButton(x.display, game, width, height, button) && pictureChanged(x.display, game, before);
    }
    // From the start to the first pack's map list, through "Maps" and the pack
    // list's first entry.
    void reachMapList(GameProcess& game) {
        reachMenu(game);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(hop(game, {640, 282})) << "no pack list\n" << game.errorText();
        ASSERT_TRUE(hop(game, firstListEntry)) << "no map list\n" << game.errorText();
    }
    // The first entry of the pack list and of a map list.
    static constexpr Button firstListEntry{560, 145, 200};

    XConnection x;
    int width = 0;
    int height = 0;
};

// The main page's "Start", the level's HUD pause button and the pause menu's
// "Exit", on the 1280 by 720 canvas.
const Button startButton{640, 222};
const Button hudPauseButton{56, 56, 16};
const Button pauseExitButton{640, 440};

// "Start" is taken by a quick click (press and release with no delay) or by the
// keyboard alone: Tab lights it as the pointer's hover does, Return presses it.
// The loading picture shown while the menu's pictures loaded had the keys
// before; the menu has them back. In the level, a tap of Escape pauses it.
TEST_F(ZandreloMenuE2e, AQuickClickOrTabAndReturnStartTheLevelAndATapOfEscapePausesIt) {
    for (const bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "Tab and Return" : "quick click");
        ScreenRecord screens(x.display, scratch / "screens", keyboard ? "keyboard_input" : "quick_input");
        GameProcess game(PROJECT_DIR, scratch / "home");
        reachMenu(game);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(buttonShown(x.display, game, width, height, startButton, eventLimit)) << "no start button";
        if (keyboard) {
            movePointer(onWindow(width, height, 1100, 650)); // clear of every button
            ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
                return buttonLook(x.display, width, height, startButton) == Look::plain;
            }));
            xdotool("key Tab");
            const bool lit = waitUntil(game, eventLimit, [&] {
                return buttonLook(x.display, width, height, startButton) == Look::hovered;
            });
            screens.take("start_focused");
            ASSERT_TRUE(lit) << "Tab did not move the focus to Start\n" << game.errorText();
            xdotool("key Return");
        } else {
            movePointer(onWindow(width, height, startButton.x, startButton.y));
            std::this_thread::sleep_for(200ms); // the pointer has arrived before the click
            xdotool("click 1");
        }
        const bool started = buttonShown(x.display, game, width, height, hudPauseButton, eventLimit);
        screens.take(started ? "level" : "no_level");
        ASSERT_TRUE(started) << "the level did not start\n" << game.errorText();

        xdotool("key Escape");
        const bool paused = buttonShown(x.display, game, width, height, pauseExitButton, eventLimit);
        screens.take(paused ? "pause_menu" : "no_pause_menu");
        EXPECT_TRUE(paused) << "the tap of Escape was lost\n" << game.errorText();
    }
}

TEST_F(ZandreloMenuE2e, ADamagedCreatureAtlasEndsTheGameAtTheFirstLevelNamingTheAtlas) {
    std::ifstream in(fs::path(PROJECT_DIR) / "data" / "atlas" / "creatures.xml", std::ios::binary);
    const std::string atlas((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GameProcess game(gameFolderWith(scratch, {{"atlas/creatures.xml", atlas.substr(0, atlas.size() / 2)}}),
                     scratch / "home");
    reachMenu(game); // the menu needs no creature picture
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string error = game.errorText();
    EXPECT_NE(error.find("Error: Couldn't load gfx resource "), std::string::npos) << error;
    EXPECT_NE(error.find("(unreadable texture atlas: atlas/creatures.xml)"), std::string::npos) << error;
}

// On a quiet machine the sanitized game ends within a second of a quit (the
// figures are printed; on two cores shared with a heavy load, up to some
// twenty seconds). The faults are a quit not taken at all, or a wait that the
// quit does not end, which last for ever: the test waits a minute of the
// game's work for the end; and one taken only after a long loop, seconds to
// minutes of the game's work: the game's processor time, which other
// processes hardly stretch, is held to a bound that a loop left running would
// pass (a running game, drawing under software GL, works about a second each
// second).
constexpr WorkLimit quitLimit{60s, 5min};

// A limit as the failure tells it.
std::string limitText(WorkLimit limit) {
    return std::to_string(limit.work.count()) + " ms of its work or " + std::to_string(limit.clock.count()) +
           " ms on the clock";
}

// What a quit cost: the exit status (-1 if the game still ran past quitLimit),
// the time on the clock from the request to the end, and the game's own
// processor time in it, all its threads.
struct QuitCost {
    int status;
    std::chrono::milliseconds took;
    std::chrono::milliseconds work;
};

// Stops the game, and waits until every thread of it has stopped.
void holdStill(GameProcess& game) {
    game.signal(SIGSTOP);
    const std::string stat = "/proc/" + std::to_string(game.id()) + "/stat";
    for (const auto end = Clock::now() + 10s; Clock::now() < end;) {
        std::ifstream in(stat);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t name = text.rfind(')');
        // Stopped, or ended (a zombie, or gone).
        if (name == std::string::npos || name + 2 >= text.size() ||
            std::string("TtZX").find(text[name + 2]) != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// Asks the game to quit and waits for its end. The game is held still while
// its processor time is read and the quit is asked for, so that no work of
// its own between the two counts as the quit's, however late the request
// reaches it on a busy machine.
template <typename Ask>
QuitCost quitCost(GameProcess& game, Ask ask) {
    holdStill(game);
    const auto workBefore = game.processorTime();
    const auto asked = Clock::now();
    ask();
    game.signal(SIGCONT);
    const int status = game.waitFor(quitLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
    return {status, took, game.processorTime() - workBefore};
}

void expectQuitTaken(const QuitCost& cost, const std::string& what, std::chrono::milliseconds workLimit) {
    std::cout << what << ": ended after " << cost.took.count() << " ms, " << cost.work.count()
              << " ms of processor time\n";
    EXPECT_NE(cost.status, -1) << what << ": still running " << limitText(quitLimit) << " on";
    EXPECT_LE(cost.work, workLimit) << what << ": " << cost.work.count() << " ms of processor time after the quit";
}

// Sends SIGTERM and expects the game to end with status 0 promptly, with at
// most the given processor time of its own. The default leaves room for the
// sanitizer build on two cores shared with a stress, where a shut-down costs up
// to three quarters of a second; one that never comes runs on a minute.
void expectSigtermEndsTheGamePromptly(GameProcess& game, const std::string& state,
                                      std::chrono::milliseconds workLimit = 3s) {
    const QuitCost cost = quitCost(game, [&] { game.signal(SIGTERM); });
    EXPECT_EQ(cost.status, 0) << game.errorText();
    expectQuitTaken(cost, "SIGTERM " + state, workLimit);
}

TEST_F(ZandreloE2e, SigtermDuringTheIntroEndsTheGamePromptlyThroughTheNormalShutDown) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    expectSigtermEndsTheGamePromptly(game, "during the intro");
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << "the configuration written";
}

// Whether the game's window is shown and has its icon, which the start-up sets
// once the window and its GL set-up are made.
bool windowHasIcon(::Display* display, bool& shown) {
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    int width = 0;
    int height = 0;
    const Window window = gameWindow(display, width, height);
    shown = width > 0;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const bool read = shown && XGetWindowProperty(display, window, icon, 0, 2, False, AnyPropertyType, &type, &format,
                                                  &items, &left, &data) == Success;
    if (data) {
        XFree(data);
    }
    return read && items > 0;
}

// Waits until the game's window has its icon; false if the game ended first.
bool waitForWindowWithIcon(::Display* display, GameProcess& game) {
    bool shown = false;
    return waitUntil(game, eventLimit, [display, &shown] { return windowHasIcon(display, shown); });
}


// The window is shown, and its GL set-up (about half a second of shader
// building under software GL) is not done yet: nothing is loaded or saved so
// far, and the set-up does not go on once the signal came.
TEST_F(ZandreloE2e, SigtermWhileTheWindowIsMadeEndsTheGamePromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);
    bool shown = false;
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
        windowHasIcon(x.display, shown);
        return shown;
    })) << game.errorText();
    holdStill(game);
    int width = 0;
    int height = 0;
    const Window window = gameWindow(x.display, width, height);
    XSelectInput(x.display, window, PropertyChangeMask);
    ASSERT_FALSE(windowHasIcon(x.display, shown)) << "the window was made before the signal";
    // The set-up ends with the window's icon: the X server reports its
    // setting to every client that listens, even once the window is gone.
    expectSigtermEndsTheGamePromptly(game, "while the window is made", 250ms);
    XSync(x.display, False);
    const Atom icon = XInternAtom(x.display, "_NET_WM_ICON", False);
    bool iconSet = false;
    for (XEvent event; XCheckTypedWindowEvent(x.display, window, PropertyNotify, &event);) {
        iconSet = iconSet || event.xproperty.atom == icon;
    }
    EXPECT_FALSE(iconSet) << "the window's set-up went on after the signal";
    EXPECT_FALSE(fs::exists(home / "Zandrelo" / "xml")) << "nothing written";
}

// An intro clip that is an endless stream of anything but Ogg pages: the game
// ends on its own naming the clip, and a SIGTERM meanwhile ends it at once.
TEST_F(ZandreloE2e, AnEndlessIntroClipEndsTheGameNamingTheClipAndASigtermEndsItPromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path folder = gameFolderWith(scratch, {{"intro/intro.ogv", ""}});
    fs::remove(folder / "data" / "intro" / "intro.ogv");
    fs::create_symlink("/dev/zero", folder / "data" / "intro" / "intro.ogv");
    {
        GameProcess game(folder, scratch / "home");
        EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
        EXPECT_NE(game.errorText().find("Error: Failed to start decoding intro/intro.ogv!"), std::string::npos)
            << game.errorText();
    }
    GameProcess game(folder, scratch / "home");
    ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
    expectSigtermEndsTheGamePromptly(game, "with an endless intro clip");
}

// Whether the process has the file open.
bool holdsOpen(pid_t process, const fs::path& file) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(file, error);
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == wanted) {
            return true;
        }
    }
    return false;
}

// An intro clip that is a named pipe which never delivers, held open by a
// writer that never writes or with no writer at all: the intro waits for its
// first picture, a SIGTERM meanwhile ends the game at once, and a window close
// ends the intro at once, the main menu following as after any intro.
TEST_F(ZandreloE2e, AnIntroClipThatIsAPipeWhichNeverDeliversGivesWayToASigtermOrAWindowClosePromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path folder = gameFolderWith(scratch, {{"intro/intro.ogv", ""}});
    const fs::path clip = folder / "data" / "intro" / "intro.ogv";
    fs::remove(clip);
    ASSERT_EQ(mkfifo(clip.c_str(), 0600), 0);
    struct Case {
        std::string state;
        bool writer;
        bool closeWindow;
    } cases[] = {
        {"with an intro pipe held open and silent", true, false},
        {"with an intro pipe with no writer", false, false},
        {"on the main menu after a window close ended the silent intro pipe", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Read and write end at once: open before the game, which never sees it write.
        struct Held {
            int fd;
            ~Held() {
                if (fd >= 0) {
                    close(fd);
                }
            }
        } held{c.writer ? open(clip.c_str(), O_RDWR | O_CLOEXEC) : -1};
        ASSERT_EQ(held.fd >= 0, c.writer);

        GameProcess game(folder, scratch / "home");
        ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
        // Once the clip is open the intro waits for its first picture.
        ASSERT_TRUE(waitUntil(game, eventLimit, [&game, &clip] { return holdsOpen(game.id(), clip); })) << game.errorText();
        if (c.closeWindow) {
            const auto closed = Clock::now();
            closeGameWindow(x.display);
            ASSERT_TRUE(waitUntil(game, eventLimit, [&game, &clip] { return !holdsOpen(game.id(), clip); }))
                << game.errorText();
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
            std::cout << "Window close with a silent intro pipe: the clip closed after " << took.count() << " ms\n";
            Picture shot;
            int width = 0;
            int height = 0;
            waitForMainMenu(x.display, game, shot, width, height, false);
            if (HasFatalFailure()) {
                return;
            }
        }
        expectSigtermEndsTheGamePromptly(game, c.state);
    }
}

// A game folder whose loading scene's files load each other through "zr_save"
// entities, ten a file and six levels deep: a load of minutes at start-up.
fs::path gameFolderWithANestedLoadingScene(const fs::path& scratch) {
    const fs::path folder = gameFolderWith(
        scratch, {{"zr_persistence/zr_game.xml",
                   "<Persistence><fps>60</fps><loading_scene>nest/0.xml</loading_scene></Persistence>"}});
    for (int level = 0; level < 6; ++level) {
        std::string file = "<zr_Save>";
        for (int i = 0; i < 10; ++i) {
            // Property "file" (key 1374117497), a text (type 5).
            file += "<Entity type=\"zr_save\"><Property id=\"1374117497\" data=\"5:nest/" +
                    std::to_string(level + 1) + ".xml\"/></Entity>";
        }
        fs::create_directories(folder / "data" / "nest");
        std::ofstream(folder / "data" / "nest" / (std::to_string(level) + ".xml")) << file << "</zr_Save>";
    }
    std::ofstream(folder / "data" / "nest" / "6.xml") << "<zr_Save><Entity type=\"zr_node\"/></zr_Save>";
    return folder;
}

// Waits until the game's window is made and the nested loading scene's load
// holds the start-up: the intro's first step builds the game, and with it the
// loading scene, before the intro's first picture, so the window stays black.
void waitForTheNestedLoad(::Display* display, GameProcess& game) {
    ASSERT_TRUE(waitForWindowWithIcon(display, game)) << game.errorText();
    std::this_thread::sleep_for(1s);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(game.running()) << game.errorText();
    ASSERT_LT(brightness(screenshot(display, width, height)), 5.0) << "the start-up ended before the quit";
}

TEST_F(ZandreloE2e, SigtermDuringTheLoadOfANestedLoadingSceneEndsTheGamePromptly) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    GameProcess game(gameFolderWithANestedLoadingScene(scratch), scratch / "home");
    waitForTheNestedLoad(x.display, game);
    if (HasFatalFailure()) {
        return;
    }
    expectSigtermEndsTheGamePromptly(game, "during the nested loading scene");
}

// The load runs inside the intro, where a window close ends the intro only: the
// load stops, the menu follows at once with the rest of the load queued behind
// it (its background among them, so it is not the reference picture), and the
// player's Exit ends the game.
// The whole load would take many minutes; the menu comes within seconds, some
// ten on a loaded machine, so a minute of the game's work leaves room on both sides.
TEST_F(ZandreloE2e, AWindowCloseDuringTheLoadOfANestedLoadingSceneEndsTheIntroAtOnce) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    ScreenRecord screens(x.display, scratch / "screens", "close_during_nested_load");
    GameProcess game(gameFolderWithANestedLoadingScene(scratch), scratch / "home");
    waitForTheNestedLoad(x.display, game);
    if (HasFatalFailure()) {
        return;
    }
    const auto closed = Clock::now();
    closeGameWindow(x.display);
    int width = 0;
    int height = 0;
    screenshot(x.display, width, height);
    const Button exitButton{640, 522};
    const bool menuShown = buttonShown(x.display, game, width, height, exitButton, quitLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
    screens.take("menu");
    ASSERT_TRUE(menuShown) << "no main menu " << took.count() << " ms after the close\n" << game.errorText();
    std::cout << "window closed during the nested loading scene: main menu after " << took.count() << " ms\n";
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
}

// Every file below a folder with its contents. Folders are left out: a save
// that fails on a full disk may still have made the folder of its file.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? fileText(entry.path()) : "<other>";
        }
    }
    return files;
}

// The names that differ between two listings of filesBelow, one a line.
std::string listingChanges(const std::map<std::string, std::string>& before,
                           const std::map<std::string, std::string>& after) {
    std::string changes;
    for (const auto& [name, text] : before) {
        const auto now = after.find(name);
        if (now == after.end()) {
            changes += "gone: " + name + "\n";
        } else if (now->second != text) {
            changes += "changed: " + name + "\n";
        }
    }
    for (const auto& [name, text] : after) {
        if (!before.count(name)) {
            changes += "new: " + name + "\n";
        }
    }
    return changes;
}

// A small file system of its own at a folder for as long as it lives.
class ScratchMount {
public:
    explicit ScratchMount(const fs::path& folder) : path(folder) {
        fs::create_directories(path);
        mounted = ::mount("zandrelo_e2e", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~ScratchMount() {
        if (mounted) {
            ::umount2(path.c_str(), MNT_DETACH);
        }
    }
    void readOnly() { ASSERT_EQ(::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0); }
    // Fills the file system up to the last byte.
    void fill() {
        std::FILE* filler = std::fopen((path / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        while (std::fputc('f', filler) != EOF) {
        }
        std::fclose(filler);
    }
    const fs::path path;
    bool mounted = false;
};

// What a player saved before: valid files, so none is set aside as unreadable.
void writeOldProgress(const fs::path& persistence) {
    fs::create_directories(persistence / "maps" / "LP1");
    std::ofstream(persistence / "config.xml")
        << "<?xml version=\"1.0\" ?>\n<QuenvikConfig>\n    <General input_method=\"4\" vibration_enabled=\"1\" />\n"
           "    <Sound sfx_muted=\"0\" bgm_muted=\"0\" bgm_volume=\"100\" />\n</QuenvikConfig>\n";
    std::ofstream(persistence / "persistence.xml")
        << "<?xml version=\"1.0\" ?>\n<QuenvikPersistence>\n    <General quenviks_saved=\"12\" levels_started=\"3\" "
           "game_started=\"2\" first_start=\"0\" />\n</QuenvikPersistence>\n";
    std::ofstream(persistence / "maps" / "LP1" / "0001.xml")
        << "<Map completed=\"0\" perfect=\"0\" visible=\"1\" unlocked=\"1\" name=\"First\" />\n";
}

// A per-user folder the game cannot write to: it starts, the first map is won,
// the game ends with status 0, the player is told once, and nothing saved
// before has changed.
TEST_F(ZandreloMenuE2e, AReadOnlyOrFullPerUserFolderKeepsTheGameRunningAndTheOldFilesAsTheyWere) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / "LP1" / "0001.txt");
        ASSERT_FALSE(script.empty()) << "the first map's input script";
        const fs::path home = scratch / (full ? "full" : "read_only");
        ScratchMount mount(home);
        if (!mount.mounted) {
            GTEST_SKIP() << "mounting a small file system needs root";
        }
        writeOldProgress(home / "Zandrelo" / "xml" / "persistence");
        if (full) {
            mount.fill();
        } else {
            mount.readOnly();
        }
        if (HasFatalFailure()) {
            return;
        }
        const auto before = filesBelow(home);
        ScreenRecord screens(x.display, scratch / "screens", full ? "full_folder" : "read_only_folder");
        GameProcess game(PROJECT_DIR, home, scratch / "output.txt");
        reachMapList(game);
        if (HasFatalFailure()) {
            return;
        }
        const Button next{280, 232};
        ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
        ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n" << game.errorText();
        const bool won = playScript(game, script, 180s, [&] {
            return buttonLook(x.display, width, height, next) != Look::none;
        });
        xdotool("keyup d keyup a");
        screens.take(won ? "level_end" : "not_won");
        ASSERT_TRUE(won) << "the first map was not won\n" << game.errorText();

        game.signal(SIGTERM);
        EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
        const std::string output = game.errorText();
        EXPECT_EQ(timesSaid(game, "The game goes on and tries again"), 1) << output;
        EXPECT_NE(output.find("Couldn't save to "), std::string::npos) << output;
        EXPECT_EQ(listingChanges(before, filesBelow(home)), "") << "what was saved before has changed";
    }
}

// The live processes whose /proc/<pid>/stat field (4: the parent, 5: the
// process group) is the number given, by name. Zombies are left out unless
// asked for: where the init process does not reap, an ended orphan stays one.
std::map<pid_t, std::string> processesWith(int field, pid_t number, bool zombiesToo = false) {
    std::map<pid_t, std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        const std::string stat = fileText(entry.path() / "stat");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        long group = 0;
        rest >> state >> parent >> group;
        if ((zombiesToo || state != "Z") && (field == 4 ? parent : group) == number) {
            found[static_cast<pid_t>(std::stol(name))] = stat.substr(open + 1, close - open - 1);
        }
    }
    return found;
}

// The message-box process the game started, or 0.
pid_t messageBoxOf(GameProcess& game) {
    for (const auto& [pid, name] : processesWith(4, game.id())) {
        if (name.rfind("vexl-message", 0) == 0) {
            return pid;
        }
    }
    return 0;
}

// The error dialog allowed, as every player has it, and the per-user folder
// blocked (a file where its "xml" folder belongs): the message box of the
// failed save is up over the game, which goes on behind it, and SIGTERM still
// ends the game at once through the normal shut-down, taking the box with it.
TEST_F(ZandreloE2e, AMessageOfAFailedSaveHoldsNeitherTheGameNorASigterm) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    fs::create_directories(home / "Zandrelo");
    std::ofstream(home / "Zandrelo" / "xml") << "in the way";
    ScreenRecord screens(x.display, scratch / "screens", "message_box");
    GameProcess game(PROJECT_DIR, home, {}, {{"ZANDRELO_NO_DIALOG", ""}});
    pid_t box = 0;
    const bool shown = waitUntil(game, eventLimit, [&] {
        xdotool("key Escape"); // past the intro
        box = messageBoxOf(game);
        return box != 0;
    });
    ASSERT_TRUE(shown) << "no message box\n" << game.errorText();
    // The game goes on behind the box: its main page takes a click on "Credits"
    // (the fourth button, clear of the box) and shows the credits.
    int width = 0;
    int height = 0;
    gameWindow(x.display, width, height);
    const Button credits{640, 442};
    ASSERT_TRUE(buttonShown(x.display, game, width, height, credits, eventLimit)) << "no main page\n" << game.errorText();
    screens.take("main_page_with_message");
    const Picture before = screenshot(x.display, width, height);
    const bool clicked = clickButton(x.display, game, width, height, credits);
    screens.take("after_the_click");
    ASSERT_TRUE(clicked) << "the click was not taken\n" << game.errorText();
    ASSERT_TRUE(pictureChanged(x.display, game, before)) << "no credits page";
    screens.take("credits_with_message");
    ASSERT_EQ(messageBoxOf(game), box) << "the box is still up";

    expectSigtermEndsTheGamePromptly(game, "with a message box up");
    EXPECT_TRUE(processesWith(5, box).empty()) << "the box and what drew it are gone";
    const std::string said = game.errorText();
    EXPECT_NE(said.find("Couldn't save to " + (home / "Zandrelo" / "xml").string()), std::string::npos) << said;
    EXPECT_EQ(said.find("Zandrelo//"), std::string::npos) << said;
}

// A game whose first map's file is cut short, so that the game refuses it
// with `refusedMapTold`, with the error dialog allowed.
const std::string refusedMapTold = "Couldn't load the map xml/maps/LP1/0001.xml (";
fs::path gameFolderWithARefusedMap(const fs::path& scratch) {
    return gameFolderWith(scratch, {{"xml/maps/LP1/0001.xml", "<Map name=\"First\"><Quenviks><Quenvik x="}});
}
const Environment dialogAllowed{{"ZANDRELO_NO_DIALOG", ""}};

// A map file that does not parse is refused: the player is told, naming it,
// and is back at the map list; the map's older record is not touched.
TEST_F(ZandreloMenuE2e, ADamagedMapIsRefusedNamingItAndThePlayerIsBackAtTheMapList) {
    const fs::path home = scratch / "home";
    const fs::path record = home / "Zandrelo" / "xml" / "persistence" / "maps" / "LP1" / "0001.xml";
    fs::create_directories(record.parent_path());
    const std::string older = "<?xml version=\"1.0\"?>\n<Map completed=\"1\" leader_saved=\"1\" visible=\"1\" "
                              "unlocked=\"1\" name=\"First Steps\" version=\"3\" />\n";
    std::ofstream(record, std::ios::binary) << older;
    ScreenRecord screens(x.display, scratch / "screens", "damaged_map");
    // The dialog allowed: its box stands over the map list, clear of its buttons.
    GameProcess game(gameFolderWithARefusedMap(scratch), home, {}, dialogAllowed);
    reachMapList(game);
    if (HasFatalFailure()) {
        return;
    }
    const Button back{640, 648};
    screens.take("map_list");
    ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return timesSaid(game, refusedMapTold) != 0; }))
        << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, back, eventLimit)) << "not back at the map list";
    EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return messageBoxOf(game) != 0; })) << "no message box";
    std::this_thread::sleep_for(2s); // a level started after all would show its HUD by now
    screens.take("map_list_with_message");
    EXPECT_EQ(buttonLook(x.display, width, height, hudPauseButton), Look::none) << "a level runs";
    EXPECT_NE(buttonLook(x.display, width, height, back), Look::none) << "not at the map list";
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    EXPECT_EQ(fileText(record), older) << "the older record is kept byte for byte";
}

// SIGTERM while the click on "Start" is handled, its level-start fade on the
// screen: the click's work stops at the signal, so the level's music is never
// decoded (its file is never opened), and the game ends through the normal
// shut-down.
TEST_F(ZandreloMenuE2e, SigtermDuringTheStartClicksFadeEndsTheGameWithoutDecodingTheLevelsMusic) {
    const std::string music = fileText(fs::path(PROJECT_DIR) / "data" / "sfx" / "bgm" / "game1.ogg");
    ASSERT_FALSE(music.empty());
    const fs::path home = scratch / "home";
    GameProcess game(gameFolderWith(scratch, {{"sfx/bgm/game1.ogg", music}}), home);
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(buttonShown(x.display, game, width, height, startButton, eventLimit)) << "no start button";
    struct Watch {
        ~Watch() { close(fd); }
        int fd;
    } const watching{inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
    const int watch = watching.fd;
    ASSERT_GE(watch, 0);
    const fs::path levelMusic = scratch / "game" / "data" / "sfx" / "bgm" / "game1.ogg";
    ASSERT_GE(inotify_add_watch(watch, levelMusic.c_str(), IN_OPEN | IN_ACCESS), 0);

    // The fade covers the menu's sky with black and the loading picture.
    const WindowPoint sky = onWindow(width, height, 100, 100);
    const std::array<double, 3> menuSky = patchColour(x.display, sky);
    const auto covered = [&] {
        const std::array<double, 3> now = patchColour(x.display, sky);
        return std::abs(now[0] - menuSky[0]) + std::abs(now[1] - menuSky[1]) + std::abs(now[2] - menuSky[2]) > 60;
    };
    movePointer(onWindow(width, height, startButton.x, startButton.y));
    std::this_thread::sleep_for(200ms); // the pointer has arrived before the click
    xdotool("click 1");
    const auto clicked = Clock::now();
    bool fading = false;
    const Deadline end(game, eventLimit);
    while (!fading && !end.passed() && game.running()) {
        fading = covered();
    }
    ASSERT_TRUE(fading) << "no fade after the click\n" << game.errorText();
    std::cout << "fade seen " << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count()
              << " ms after the click\n";
    const QuitCost cost = quitCost(game, [&] { game.signal(SIGTERM); });
    std::cout << "exit " << cost.took.count() << " ms after the signal\n";
    EXPECT_EQ(cost.status, 0) << game.errorText();
    // The fault is the work done anyway, which the file shows.
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the level's music was opened after the signal";
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << "the configuration written";
}

// The game's message-box processes, ended ones that the game has not reaped included.
std::map<pid_t, std::string> messageBoxesOf(GameProcess& game) {
    std::map<pid_t, std::string> boxes;
    for (const auto& [pid, name] : processesWith(4, game.id(), true)) {
        if (name.rfind("vexl-message", 0) == 0) {
            boxes[pid] = name;
        }
    }
    return boxes;
}

// The shown top-level windows titled "Error": SDL's message boxes.
std::vector<Window> errorWindows(::Display* display) {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count);
    std::vector<Window> shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        XTextProperty name{};
        // SDL writes the name as UTF-8 text, which XFetchName does not read.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XGetWMName(display, children[i], &name) != 0 && name.value != nullptr &&
            std::string(reinterpret_cast<const char*>(name.value), name.nitems) == "Error") {
            shown.push_back(children[i]);
        }
        if (name.value) {
            XFree(name.value);
        }
    }
    if (children) {
        XFree(children);
    }
    return shown;
}

// The shown window of SDL's message box, or 0.
Window messageBoxWindow(::Display* display) {
    const std::vector<Window> shown = errorWindows(display);
    return shown.empty() ? 0 : shown.front();
}

// Waits up to the limit for no box of the group to be left: no process of it
// and no "Error" window. Prints how long it took.
bool boxGone(::Display* display, pid_t group, std::chrono::milliseconds limit, const std::string& after) {
    const auto start = Clock::now();
    while (!processesWith(5, group).empty() || messageBoxWindow(display) != 0) {
        if (Clock::now() >= start + limit) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::cout << "box gone " << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
              << " ms after " << after << "\n";
    return true;
}

// A refused map clicked again and again: one box says it, and there is never
// more than one box process; closed, the box is reaped at once, and the next
// refusal shows a box again; the game killed outright takes that box with it.
TEST_F(ZandreloMenuE2e, ARefusedMapClickedAgainAndAgainShowsOneBoxReapedWhenClosedAndEndedWithTheGame) {
    ScreenRecord screens(x.display, scratch / "screens", "one_message_box");
    GameProcess game(gameFolderWithARefusedMap(scratch), scratch / "home", {}, dialogAllowed);
    reachMapList(game);
    if (HasFatalFailure()) {
        return;
    }
    // The box process and the child SDL may draw the box with are one box.
    std::map<pid_t, std::string> seen;
    std::size_t most = 0;
    const auto look = [&] {
        const auto boxes = messageBoxesOf(game);
        most = std::max(most, boxes.size());
        seen.insert(boxes.begin(), boxes.end());
    };
    constexpr int clicks = 8;
    for (int click = 1; click <= clicks; ++click) {
        ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "click " << click;
        ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
            look();
            return timesSaid(game, refusedMapTold) == click;
        })) << "click " << click << "\n" << game.errorText();
        // Whatever a refusal started is up by now.
        ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
            look();
            return messageBoxOf(game) != 0;
        })) << "no message box after click " << click;
    }
    screens.take("map_list_with_one_box");
    EXPECT_EQ(most, 1u) << "box processes at once";
    EXPECT_EQ(seen.size(), 1u) << "boxes shown for " << clicks << " refusals of the same map";

    // Closed as a player closes it, the box's process is reaped at once.
    const pid_t first = messageBoxOf(game);
    Window window = 0;
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return (window = messageBoxWindow(x.display)) != 0; })) << "no box shown";
    xdotool("key --window " + std::to_string(window) + " Return");
    EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return messageBoxesOf(game).empty(); }))
        << "the closed box's process is left unreaped";

    // The next refusal shows a box again.
    ASSERT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
    pid_t second = 0;
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return (second = messageBoxOf(game)) != 0; })) << "no box after the close";
    EXPECT_NE(second, first);
    ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return messageBoxWindow(x.display) != 0; })) << "no box shown";
    screens.take("map_list_with_the_next_box");

    // Killed outright, the game closes nothing: the box ends by itself.
    game.signal(SIGKILL);
    game.waitFor(10s);
    const bool gone = boxGone(x.display, second, 10s, "the game was killed");
    screens.take("after_the_kill");
    EXPECT_TRUE(gone) << "the box outlives the killed game";
    if (!gone) {
        kill(-second, SIGKILL);
    }
}

// The files below a folder that are not well-formed XML, one a line.
std::string brokenXmlFiles(const fs::path& folder) {
    std::string broken;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        pugi::xml_document document;
        if (entry.is_regular_file() && !document.load_file(entry.path().c_str())) {
            broken += fs::relative(entry.path(), folder).string() + "\n";
        }
    }
    return broken;
}

// The X server killed under the main menu and under a level: the game notices,
// saves as at any quit and ends on its own with status 1 (on a quiet machine
// within a second; the bound leaves room for a busy one).
TEST_F(ZandreloE2e, AKilledXServerUnderTheMenuOrALevelEndsTheGameWithStatusOneAndItsFilesWhole) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "level" : "menu");
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own";
        const fs::path home = scratch / (inLevel ? "level" : "menu");
        const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
        writeOldProgress(persistence);
        GameProcess game(PROJECT_DIR, home, {}, {{"DISPLAY", server.name}});
        {
            // Closed before the server goes: Xlib would end the test itself.
            XConnection x;
            ASSERT_NE(x.display, nullptr) << server.name;
            ScreenRecord screens(x.display, scratch / "screens", inLevel ? "lost_x_level" : "lost_x_menu");
            Picture shot;
            int width = 0;
            int height = 0;
            reachMainMenu(x.display, game, shot, width, height);
            if (HasFatalFailure()) {
                return;
            }
            if (inLevel) {
                ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
                ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit))
                    << "no level\n" << game.errorText();
            }
            screens.take(inLevel ? "level" : "menu");
        }
        ASSERT_TRUE(game.running()) << game.errorText();
        const auto killed = Clock::now();
        server.kill();
        const int within = game.waitFor(quitLimit);
        const int status = within != -1 ? within : game.waitFor(30s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
        const std::string said = game.errorText();
        std::cout << "X server killed under the " << (inLevel ? "level" : "menu") << ": ended after " << took.count()
                  << " ms\n";
        EXPECT_NE(within, -1) << "still running " << limitText(quitLimit) << " after the server went; "
                              << (status == -1 ? "hangs" : "ended after " + std::to_string(took.count()) + " ms")
                              << "\n" << said;
        EXPECT_EQ(status, 1) << "statuses above 128 are signals\n" << said;
        EXPECT_NE(said.find("Lost the connection to the X server \"" + server.name + "\""), std::string::npos) << said;
        EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
        EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
        for (const char* file : {"config.xml", "persistence.xml", "maps/LP1/0001.xml"}) {
            EXPECT_TRUE(fs::exists(persistence / file)) << file;
        }
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
}

// The window destroyed by another program (xdotool windowclose destroys it)
// in the intro, under the main menu and in a level: the game says so in one
// line, saves as at any quit and ends on its own with status 1, with no X error
// report, abort or crash.
TEST_F(ZandreloMenuE2e, AWindowDestroyedByAnotherProgramEndsTheGameWithStatusOneAndItsFilesWhole) {
    enum class Stage { intro, menu, level };
    for (const Stage stage : {Stage::intro, Stage::menu, Stage::level}) {
        const std::string name = stage == Stage::intro ? "intro" : stage == Stage::menu ? "menu" : "level";
        SCOPED_TRACE(name);
        ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
        ScreenRecord screens(x.display, scratch / "screens", "window_destroyed_" + name);
        const fs::path home = scratch / name;
        const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
        writeOldProgress(persistence);
        GameProcess game(PROJECT_DIR, home);
        Picture shot;
        if (stage == Stage::intro) {
            waitForIntro(x.display, game, shot, width, height);
        } else {
            reachMenu(game);
        }
        if (HasFatalFailure()) {
            return;
        }
        if (stage == Stage::level) {
            ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
            ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit))
                << "no level\n" << game.errorText();
        }
        screens.take(name);
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        ASSERT_TRUE(game.running()) << game.errorText();
        const auto closed = Clock::now();
        xdotool("windowclose " + std::to_string(window));
        const int status = game.waitFor(quitLimit);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
        const std::string said = game.errorText();
        ASSERT_NE(status, -1) << "still running " << limitText(quitLimit) << " after the window went\n" << said;
        std::cerr << name << ": ended " << took.count() << " ms after the window went\n";
        EXPECT_EQ(status, 1) << "statuses above 128 are signals\n" << said;
        EXPECT_NE(said.find("The window was destroyed by another program; shutting down."), std::string::npos) << said;
        for (const char* alarm : {"X Error", "Assertion", "Sanitizer", "runtime error"}) {
            EXPECT_EQ(said.find(alarm), std::string::npos) << alarm << "\n" << said;
        }
        for (const char* file : {"config.xml", "persistence.xml", "maps/LP1/0001.xml"}) {
            EXPECT_TRUE(fs::exists(persistence / file)) << file;
        }
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
}

// A display number no X server holds here.
std::string unusedDisplay() {
    for (int number = 1999;; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) {
            return ":" + n;
        }
    }
}

// Without a display (none named, or one that does not answer) the game does
// not fall back to a video driver that shows nothing: it stops at once, says
// why and fails, and leaves the per-user folder alone.
TEST_F(ZandreloE2e, WithoutADisplayTheGameStopsAtOnceNamingTheCauseAndWritesNothing) {
    const std::string absent = unusedDisplay();
    const std::string advice = "set DISPLAY or start the game from a desktop session.";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "No display: " + advice},
        {absent, "No display: the X display \"" + absent + "\" cannot be opened; " + advice},
    };
    for (const auto& [display, message] : cases) {
        SCOPED_TRACE(display.empty() ? "no DISPLAY" : display);
        const fs::path home = scratch / "home";
        fs::remove_all(home);
        const auto started = Clock::now();
        GameProcess game(PROJECT_DIR, home, scratch / "output.txt",
                         {{"DISPLAY", display}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
        const int status = game.waitFor(quitLimit);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        const std::string said = game.errorText();
        ASSERT_NE(status, -1) << "still running after " << limitText(quitLimit) << "\n" << said;
        std::cerr << "ended after " << took.count() << " ms\n";
        EXPECT_EQ(status, 1) << said;
        EXPECT_NE(said.find(message), std::string::npos) << said;
        EXPECT_TRUE(fs::is_empty(home)) << "the per-user folder is left alone";
    }
}

// Frames over several seconds, each as the window shows it: none may show a
// one-pixel line across it. A picture edge that stops at a fraction of a pixel
// is multisampled, and a sample there must not reach the opposite edge.
void expectNoOnePixelLineOverFrames(::Display* display, GameProcess& game, ScreenRecord& screens,
                                    const std::string& screen) {
    for (int frame = 0; frame < 16 && game.running(); ++frame) {
        const std::vector<int> rows = onePixelLineRows(display);
        if (!rows.empty()) {
            screens.take(screen);
            FAIL() << screen << ", frame " << frame << ": a one-pixel line along row " << rows.front() << " ("
                   << rows.size() << " such rows)";
        }
        std::this_thread::sleep_for(400ms);
    }
}

// The menu's hills have a transparent foot and a filled top.
TEST_F(ZandreloMenuE2e, NoOnePixelLineCrossesTheMainMenu) {
    ScreenRecord screens(x.display, scratch / "screens", "one_pixel_lines_menu");
    GameProcess game(PROJECT_DIR, scratch / "home");
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    expectNoOnePixelLineOverFrames(x.display, game, screens, "main_menu");
}

// The level's background strips have a transparent top and a filled foot, and
// the camera moves them by fractions of a pixel.
TEST_F(ZandreloMenuE2e, NoOnePixelLineCrossesTheLevelBackground) {
    ScreenRecord screens(x.display, scratch / "screens", "one_pixel_lines_level");
    GameProcess game(PROJECT_DIR, scratch / "home");
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(buttonShown(x.display, game, width, height, startButton, eventLimit)) << "no start button";
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << game.errorText();
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n"
                                                                                   << game.errorText();
    expectNoOnePixelLineOverFrames(x.display, game, screens, "level");
}

// The shipped configuration with the music switched off, so that the effects
// stand alone in what the game plays.
const std::string musicOffConfiguration =
    "<?xml version=\"1.0\" ?>\n<QuenvikConfig>\n    <General input_method=\"4\" vibration_enabled=\"1\" />\n"
    "    <Sound sfx_muted=\"0\" bgm_muted=\"1\" bgm_volume=\"100\" />\n</QuenvikConfig>\n";

// OpenAL Soft writing what the game plays to a wave file in place of a sound card.
Environment soundRecordedTo(const fs::path& recording, const fs::path& configuration) {
    std::ofstream(configuration) << "[general]\ndrivers=wave\n[wave]\nfile=" << recording.string() << "\n";
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", configuration.string()}};
}

// A leader that jumps plays "jump.ogg"; the player hears it as the leader leaves the ground.
TEST_F(ZandreloMenuE2e, HoldingDThenTappingSpaceJumpsTheLeaderAndOpensNoPauseMenu) {
    std::string error;
    const zr_test::Sound jump = zr_test::readOggVorbis(fs::path(PROJECT_DIR) / "data" / "sfx" / "jump.ogg", error);
    ASSERT_FALSE(jump.samples.empty()) << error;
    const fs::path recording = scratch / "played.wav";
    mirrorDataFolder(scratch / "game" / "data", {{"xml/persistence/config.xml", musicOffConfiguration}});
    ScreenRecord screens(x.display, scratch / "screens", "walk_and_jump");
    GameProcess game(scratch / "game", scratch / "home", {}, soundRecordedTo(recording, scratch / "alsoft.conf"));
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n" << game.errorText();
    std::this_thread::sleep_for(1s); // the herd lands and joins
    screens.take("level");

    // Each walking key press moves the UI's focus; Space activates what has it.
    const std::size_t walking = zr_test::recordedFrames(recording);
    xdotool("keydown d");
    std::this_thread::sleep_for(1s);
    const std::size_t tapped = zr_test::recordedFrames(recording);
    xdotool("key --delay 0 space"); // pressed and released within one step
    // The pause menu replaces the HUD: its "Exit" shows and the HUD's button goes.
    const bool paused = waitUntil(game, 3s, [&] {
        return buttonLook(x.display, width, height, pauseExitButton) != Look::none &&
               buttonLook(x.display, width, height, hudPauseButton) == Look::none;
    });
    xdotool("keyup d");
    screens.take(paused ? "pause_menu" : "after_the_jump");
    EXPECT_FALSE(paused) << "Space pressed the HUD's pause button";

    const zr_test::Sound played = zr_test::readRecording(recording, error);
    ASSERT_FALSE(played.samples.empty()) << error;
    ASSERT_LT(walking, tapped) << "nothing recorded while walking\n" << game.errorText();
    EXPECT_LT(zr_test::bestMatch(played, jump, walking, tapped).score, 0.5) << "a jump while only walking";
    const zr_test::Match heard = zr_test::bestMatch(played, jump, tapped, played.samples.size());
    EXPECT_GT(heard.score, 0.8) << "no jump heard after Space\n" << game.errorText();
    if (heard.score > 0.8) {
        std::cout << "the jump was heard "
                  << (static_cast<double>(heard.frame) - static_cast<double>(tapped)) / played.rate
                  << " s after Space (within the recording's buffering)\n";
    }
}

// Per-user progress under which the main page's "Start" opens the map (the
// first map not completed of the first pack not completed): every other pack
// completed, and every other map of its pack.
void writeProgressLeadingTo(const fs::path& persistence, const std::string& pack, const std::string& map) {
    for (const auto& folder : fs::directory_iterator(fs::path(PROJECT_DIR) / "data" / "xml" / "maps")) {
        if (!folder.is_directory()) {
            continue;
        }
        const fs::path progress = persistence / "maps" / folder.path().filename();
        fs::create_directories(progress);
        if (folder.path().filename() != pack) {
            std::ofstream(progress / "mappack.xml") << "<Mappack completed=\"1\" visible=\"1\" unlocked=\"1\" />\n";
            continue;
        }
        for (const auto& file : fs::directory_iterator(folder.path())) {
            const fs::path name = file.path().filename();
            if (name != "mappack.xml" && name.stem() != map) {
                std::ofstream(progress / name) << "<Map completed=\"1\" visible=\"1\" unlocked=\"1\" />\n";
            }
        }
    }
}

class ZandreloKeyboardRunE2e : public ZandreloMenuE2e, public ::testing::WithParamInterface<zr_test::KeyboardRun> {};

// One map of every shipped pack: its recorded input, played on the keyboard,
// wins it; the level-end screen records it completed with its leader saved.
TEST_P(ZandreloKeyboardRunE2e, TheRecordedInputWinsTheMap) {
    const zr_test::KeyboardRun run = GetParam();
    SCOPED_TRACE(std::string(run.pack) + "/" + run.map + ": " + run.needs);
    ScriptPlayer script(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / run.pack / (std::string(run.map) + ".txt"));
    ASSERT_FALSE(script.empty()) << "the map's input script";
    const fs::path home = scratch / "home";
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    const fs::path record = persistence / "maps" / run.pack / (std::string(run.map) + ".xml");
    writeProgressLeadingTo(persistence, run.pack, run.map);
    ScreenRecord screens(x.display, scratch / "screens", std::string("keyboard_") + run.pack + "_" + run.map);
    GameProcess game(PROJECT_DIR, home);
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
    ASSERT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit)) << "no level\n" << game.errorText();
    screens.take("level");
    const auto started = Clock::now();
    // The level has ended once its HUD has been gone for a few seconds.
    auto hudSeen = Clock::now();
    bool ended = false;
    const bool won = playScript(game, script, 180s, [&] {
        if (buttonLook(x.display, width, height, hudPauseButton) != Look::none) {
            hudSeen = Clock::now();
        }
        ended = Clock::now() > hudSeen + 5s;
        return ended || fileText(record).find("completed=\"1\"") != std::string::npos;
    }) && !ended;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    xdotool("keyup d keyup a");
    screens.take(won ? "level_end" : "not_won");
    ASSERT_TRUE(won) << "not won after " << took.count() << " ms" << (ended ? " (the level ended)" : "") << "\n"
                     << script.log() << fileText(record) << game.errorText();
    EXPECT_NE(fileText(record).find("leader_saved=\"1\""), std::string::npos) << fileText(record);
    std::cout << run.pack << "/" << run.map << " won in " << took.count() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(EveryPack, ZandreloKeyboardRunE2e, ::testing::ValuesIn(zr_test::keyboardRuns),
                         [](const ::testing::TestParamInfo<zr_test::KeyboardRun>& info) {
                             return zr_test::keyboardRunName(info.param);
                         });

// One brace too many after the menu sheet's last rule loses no rule: the menu
// is drawn as shipped, the brace named on standard error.
TEST_F(ZandreloMenuE2e, AStrayBraceAfterTheMenuSheetsLastRuleIsAWarningAndTheMenuIsShown) {
    const std::string sheet = shippedMenuSheet();
    const std::string braceLine = std::to_string(1 + std::count(sheet.begin(), sheet.end(), '\n'));
    ScreenRecord screens(x.display, scratch / "screens", "stray_brace");
    GameProcess game(gameFolderWith(scratch, {{"ui/menu.rcss", sheet + "}\n"}}), scratch / "home");
    reachMenu(game); // the picture of the shipped menu
    screens.take("main_menu");
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 522})) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string output = game.errorText();
    EXPECT_NE(output.find("[zrui warning] ui/menu.rcss:" + braceLine + ": unexpected '}' skipped"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("Couldn't load"), std::string::npos) << output;
}

// The pack list of a player with many packs, each the ball pack.
std::string packListOf(int packs) {
    std::string list = "<?xml version=\"1.0\"?>\n<Mappacks>\n";
    for (int i = 0; i < packs; ++i) {
        list += "\t<Mappack path=\"maps/ball/\" />\n";
    }
    return list + "</Mappacks>\n";
}

// Reads of the ball pack's progress in the per-user folder, which the pack
// page's build makes once for each pack of the list before it makes the page:
// the test sees the build under way, and how far it went on, whatever the
// build's speed.
class PackProgressReads {
public:
    explicit PackProgressReads(const fs::path& home)
        : folder(home / "Zandrelo" / "xml" / "persistence" / "maps" / "ball") {
        fs::create_directories(folder);
        std::ofstream(folder / "mappack.xml") << "<Mappack completed=\"0\" visible=\"1\" unlocked=\"1\" />\n";
    }
    ~PackProgressReads() {
        if (watch >= 0) {
            close(watch);
        }
    }
    PackProgressReads(const PackProgressReads&) = delete;
    PackProgressReads& operator=(const PackProgressReads&) = delete;

    // Counts the reads from now on.
    bool start() {
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return watch >= 0 && inotify_add_watch(watch, folder.c_str(), IN_OPEN) >= 0;
    }
    // Waits for the first read (or other opening in the pack's folder); false
    // if none came in the time or the game ended.
    bool waitForARead(GameProcess& game) {
        const Deadline end(game, eventLimit);
        while (!end.passed() && game.running()) {
            pollfd ready{watch, POLLIN, 0};
            if (poll(&ready, 1, 100) > 0) {
                return true;
            }
        }
        return false;
    }
    // The reads since the last count, about two for each pack (a queue that
    // overflowed counts as a full one).
    long count() {
        long reads = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->mask & IN_Q_OVERFLOW) {
                    reads += 16384;
                } else if (event->len > 0 && std::string(event->name) == "mappack.xml") {
                    ++reads;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return reads;
    }

private:
    fs::path folder;
    int watch = -1;
};

// The processor time a shut-down with a page of 10,000 packs, or during its
// build, may cost: the sanitizer build on two cores shared with a stress takes
// up to 2 s to tear the page down. A build that goes on after the quit is caught
// by the packs it reads.
constexpr std::chrono::milliseconds longPageQuitWorkLimit = 8s;

// The click's step reads ten thousand packs and builds their page; the
// window's close during the reads ends the game, the reads stopping at once.
TEST_F(ZandreloMenuE2e, AWindowCloseWhileALongPackPageIsBuiltEndsTheGamePromptly) {
    const int packs = 10'000;
    PackProgressReads reads(scratch / "home");
    GameProcess game(gameFolderWith(scratch, {{"xml/maps/mappacks.xml", packListOf(packs)}}), scratch / "home");
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(reads.start());
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 282})) << "no maps button";
    ASSERT_TRUE(reads.waitForARead(game)) << "the packs are not read\n" << game.errorText();
    holdStill(game);
    const long before = reads.count();
    const QuitCost cost = quitCost(game, [&] { closeGameWindow(x.display); });
    const long after = reads.count();
    std::cout << "window closed after " << before << " of " << packs << " packs were read; " << after
              << " read after it\n";
    EXPECT_EQ(cost.status, 0) << game.errorText();
    EXPECT_LT(before, packs) << "the reads were under way at the close";
    // The close is seen within a step's check of the window; a build that did
    // not look at it reads every pack left.
    EXPECT_LT(after, packs / 10) << "packs read after the close";
    expectQuitTaken(cost, "window closed while a long pack page is built", longPageQuitWorkLimit);
}

// A long pack list: SIGTERM while the pack page of 10,000 packs is built,
// shown (it is torn down in the shut-down) or left ends the game through the
// normal shut-down promptly. (The page's build and teardown are timed against
// its size, and its idle step and frame, in the list pages' test.)
TEST_F(ZandreloMenuE2e, SigtermWhileALongPackPageIsBuiltShownOrLeftEndsTheGamePromptly) {
    // The page of 10,000 packs costs the sanitizer build some 40 s of work in the
    // click's step on a loaded machine, and on two cores shared with a stress over
    // five minutes on the clock.
    const WorkLimit pageLimit{2min, 20min};
    const Button maps{640, 282};
    const Button back{640, 648};
    const int packs = 10'000;
    for (const std::string phase : {"built", "shown", "left"}) {
        SCOPED_TRACE(phase);
        fs::remove_all(scratch);
        ScreenRecord screens(x.display, scratch / "screens", "long_pack_page_" + phase);
        PackProgressReads reads(scratch / "home");
        long readBefore = 0;
        GameProcess game(gameFolderWith(scratch, {{"xml/maps/mappacks.xml", packListOf(packs)}}), scratch / "home");
        reachMenu(game);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(reads.start());
        ASSERT_TRUE(clickButton(x.display, game, width, height, maps)) << "no maps button";
        if (phase == "built") {
            // The click's step reads the packs, then builds their page; the
            // signal comes while it reads.
            ASSERT_TRUE(reads.waitForARead(game)) << "the packs are not read\n" << game.errorText();
            holdStill(game);
            readBefore = reads.count();
        } else {
            const auto clicked = Clock::now();
            const auto workBefore = game.processorTime();
            const bool shown = buttonShown(x.display, game, width, height, back, pageLimit);
            screens.take("pack_page");
            ASSERT_TRUE(shown) << "no pack page\n" << game.errorText();
            std::cout << "pack page of " << packs << " packs shown "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count()
                      << " ms after the click, " << (game.processorTime() - workBefore).count()
                      << " ms of processor time\n";
            if (phase == "left") {
                ASSERT_TRUE(clickButton(x.display, game, width, height, back)) << "no back button";
                // The click is held while the page slides out; then the page goes.
                ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return buttonLook(x.display, width, height, back) == Look::none; }));
            }
        }
        screens.take("signalled");
        expectSigtermEndsTheGamePromptly(game, std::to_string(packs) + " packs, " + phase, longPageQuitWorkLimit);
        if (phase == "built") {
            // The signal is seen at the next pack; a build that did not look
            // at it reads every pack left.
            const long readAfter = reads.count();
            std::cout << "signalled after " << readBefore << " of " << packs << " packs were read; " << readAfter
                      << " read after it\n";
            EXPECT_LT(readBefore, packs) << "the reads were under way at the signal";
            EXPECT_LT(readAfter, packs / 10) << "packs read after the signal";
        }
    }
}

// The intro clip and the menu music with 6-channel sound of which only the front left sounds:
// the game plays both, mixed down to stereo with the sound on the left.
TEST_F(ZandreloE2e, SixChannelIntroAndMenuMusicPlayWithTheirFrontLeftOnTheLeft) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    zrvideo::test::TestClip clip;
    clip.width = 160;
    clip.height = 90;
    clip.frames = 20;
    clip.colour = [](int) { return zrvideo::test::ycbcrFromRgb(200, 120, 40); };
    clip.channels = 6;
    clip.soundingChannel = 0;
    clip.seconds = 2.0;
    zrvideo::test::writeTestClip(scratch / "intro.ogv", clip);
    clip.frames = 0;
    clip.seconds = 4.0;
    zrvideo::test::writeTestClip(scratch / "menu.ogg", clip);
    const fs::path recording = scratch / "played.wav";
    GameProcess game(gameFolderWith(scratch, {{"intro/intro.ogv", fileText(scratch / "intro.ogv")},
                                              {"sfx/bgm/menu.ogg", fileText(scratch / "menu.ogg")}}),
                     scratch / "home", {}, soundRecordedTo(recording, scratch / "alsoft.conf"));
    Picture shot;
    int width = 0;
    int height = 0;
    waitForIntro(x.display, game, shot, width, height);
    if (HasFatalFailure()) {
        return;
    }
    waitForMainMenu(x.display, game, shot, width, height, false);
    if (HasFatalFailure()) {
        return;
    }
    std::this_thread::sleep_for(2s); // the music plays on

    std::string error;
    const zr_test::Sound left = zr_test::readRecording(recording, error, 0);
    const zr_test::Sound right = zr_test::readRecording(recording, error, 1);
    ASSERT_FALSE(left.samples.empty()) << error;
    const auto energy = [](const zr_test::Sound& sound) {
        double sum = 0;
        for (float sample : sound.samples) {
            sum += double(sample) * sample;
        }
        return sum;
    };
    // The intro's 2 seconds and the music's at a level of 0.5, mixed with the other channels.
    EXPECT_GT(energy(left), 0.01 * double(left.rate) * 3.0);
    EXPECT_LT(energy(right), 0.01 * energy(left));
    game.signal(SIGTERM);
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
}

// A UI font of 928 bytes whose one strike holds a PNG claiming 20000 x 20000 pixels
// (tests/fixtures/fonts), and a window icon whose 16 x 16 picture goes on with 16 MB of
// compressed zeros (16 GB once inflated, some forty seconds of work were it inflated): the
// game makes its window with the icon after no more work than a plain start (about a second,
// sanitized), reaches the main menu, whose text is not drawn, says so once naming the font,
// and ends by the Exit button.
TEST_F(ZandreloMenuE2e, AHugeGlyphFontAndAPaddedIconStillLeadPromptlyToTheMainMenu) {
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    std::ifstream font(fs::path(PROJECT_DIR) / "tests" / "fixtures" / "fonts" / "bitmap_20000.ttf", std::ios::binary);
    ASSERT_TRUE(font);
    const std::string fontBytes((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> picture(16 * 16 * 4, 255);
    const std::vector<unsigned char> icon = testimages::pngWithTrailingData(16, 16, picture, false, 16 << 20);
    GameProcess game(gameFolderWith(scratch, {{"font/Catamaran-Regular.ttf", fontBytes},
                                              {"icon_a_512.png", std::string(icon.begin(), icon.end())}}),
                     scratch / "home");
    ASSERT_TRUE(waitForWindowWithIcon(x.display, game)) << game.errorText();
    const auto work = game.processorTime();
    EXPECT_LT(work, 10s) << "processor time when the window got its icon";
    std::cout << "work until the icon: " << work.count() << " ms" << std::endl;

    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(clickButton(x.display, game, width, height, {640, 522})) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
    const std::string output = game.errorText();
    EXPECT_EQ(alarmingLines(output), "") << output;
    EXPECT_EQ(timesSaid(game, "font face 'font/Catamaran-Regular.ttf': glyphs larger than"), 1) << output;
}

// --- the window system at its edges: a large icon, an X error, a server lost
// during the start-up, a box whose process is killed ---------------------------

// A square RGBA PNG of the given side in four plain quadrants, as its bytes.
constexpr std::array<unsigned long, 4> iconQuadrants{0xFFFF0000ul, 0xFF00FF00ul, 0xFF0000FFul, 0x80FFFFFFul};
std::string quadrantIcon(int side) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    unsigned char* pixel = pixels.data();
    constexpr std::array<int, 4> shifts{16, 8, 0, 24}; // red, green, blue, alpha of ARGB
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x, pixel += 4) {
            const unsigned long argb = iconQuadrants[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)];
            for (std::size_t channel = 0; channel < shifts.size(); ++channel) {
                pixel[channel] = static_cast<unsigned char>(argb >> shifts[channel]);
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr), 0);
    bytes.resize(size);
    return bytes;
}

// The game's window's _NET_WM_ICON: width, height, then one ARGB pixel a value.
std::vector<unsigned long> gameWindowIcon(::Display* display) {
    int width = 0;
    int height = 0;
    const Window window = gameWindow(display, width, height);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> icon;
    if (width > 0 && XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, LONG_MAX,
                                        False, AnyPropertyType, &type, &format, &items, &left, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        icon.assign(values, values + items);
    }
    if (data) {
        XFree(data);
    }
    return icon;
}

// An icon larger than one request to the X server can carry (the server's
// largest request is 16 MiB: a 2048 by 2048 icon is a few bytes over it):
// the game reaches its menu with the picture as its window's icon, smaller.
TEST_F(ZandreloE2e, AnIconLargerThanTheXServerTakesIsScaledDownAndTheGameReachesItsMenu) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const long largestRequest = XExtendedMaxRequestSize(x.display) != 0 ? XExtendedMaxRequestSize(x.display)
                                                                         : XMaxRequestSize(x.display);
    for (const int side : {2048, 4096}) {
        SCOPED_TRACE(std::to_string(side) + " by " + std::to_string(side));
        fs::remove_all(scratch);
        ScreenRecord screens(x.display, scratch / "screens", "large_icon_" + std::to_string(side));
        GameProcess game(gameFolderWith(scratch, {{"icon_a_512.png", quadrantIcon(side)}}), scratch / "home");
        Picture shot;
        int width = 0;
        int height = 0;
        reachMainMenu(x.display, game, shot, width, height);
        if (HasFatalFailure()) {
            return;
        }
        screens.take("menu");
        const std::vector<unsigned long> icon = gameWindowIcon(x.display);
        ASSERT_GE(icon.size(), 3u) << "no icon";
        const unsigned long iconWidth = icon[0];
        const unsigned long iconHeight = icon[1];
        std::cout << side << " by " << side << " icon shown at " << iconWidth << " by " << iconHeight << "\n";
        EXPECT_EQ(iconWidth, iconHeight) << "the picture's aspect is kept";
        ASSERT_EQ(icon.size(), 2 + iconWidth * iconHeight);
        // The property's request: its header of seven words with the long length, and the values.
        EXPECT_LE(static_cast<long>(7 + icon.size()), largestRequest);
        // Each quadrant's middle shows its colour.
        for (std::size_t quadrant = 0; quadrant < iconQuadrants.size(); ++quadrant) {
            const unsigned long row = iconHeight / 4 + (quadrant / 2) * iconHeight / 2;
            const unsigned long column = iconWidth / 4 + (quadrant % 2) * iconWidth / 2;
            EXPECT_EQ(icon[2 + row * iconWidth + column] & 0xFFFFFFFFul, iconQuadrants[quadrant]) << quadrant;
        }
        const std::string said = game.errorText();
        EXPECT_EQ(alarmingLines(said), "") << said;
        EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
        game.signal(SIGTERM);
        EXPECT_EQ(game.waitFor(quitLimit), 0) << game.errorText();
    }
}

// Another program makes the game's window 32767 pixels square under the main
// menu, far beyond what the GL can present (the software driver's picture of
// it would pass 4 GiB), and gives it its size back three seconds later: the
// game plays on meanwhile and draws again after, as the Exit button lit under
// the pointer shows (the window keeps its old picture, which shows no button
// lit). A SIGTERM then ends it with status 0 and its files written.
TEST_F(ZandreloMenuE2e, AWindowMadeHugeByAnotherProgramAndGivenBackPlaysOnAndDrawsAgain) {
    ScreenRecord screens(x.display, scratch / "screens", "huge_window");
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);
    reachMenu(game);
    if (HasFatalFailure()) {
        return;
    }
    const Window window = gameWindow(x.display, width, height);
    ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
    const Button exitButton{640, 522};
    movePointer({1, 1});
    const auto exitLooks = [&](Look look) {
        return waitUntil(game, eventLimit, [&] { return buttonLook(x.display, width, height, exitButton) == look; });
    };
    ASSERT_TRUE(exitLooks(Look::plain)) << "no exit button\n" << game.errorText();
    screens.take("menu");

    const std::string id = std::to_string(window);
    xdotool("windowsize " + id + " 32767 32767");
    XWindowAttributes huge{};
    XGetWindowAttributes(x.display, window, &huge);
    EXPECT_EQ(huge.width, 32767);
    EXPECT_EQ(huge.height, 32767);
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(game.running()) << "ended while the window was huge\n" << game.errorText();
    xdotool("windowsize " + id + " " + std::to_string(width) + " " + std::to_string(height));

    movePointer(onWindow(width, height, exitButton.x, exitButton.y));
    EXPECT_TRUE(exitLooks(Look::hovered)) << "nothing drawn once the window was back\n" << game.errorText();
    screens.take("back");
    EXPECT_LT(fromMainMenu(screenshot(x.display, width, height), readReference()), menuLikeness);

    game.signal(SIGTERM);
    EXPECT_EQ(game.waitFor(quitLimit), 0) << game.errorText();
    const std::string said = game.errorText();
    for (const char* alarm : {"X Error", "Assertion", "Sanitizer", "runtime error"}) {
        EXPECT_EQ(said.find(alarm), std::string::npos) << alarm << "\n" << said;
    }
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
    EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
}

// The X server killed at ten moments spread over the first two seconds of the
// start-up (SDL's start, the window, its GL context and set-up, the icon, the
// engine's start, the intro): the game ends with status 1, saying so. The
// faults are a game that never ends, looping on the dead connection or waiting
// for the server's answer in its exit handler. On this machine, quiet or
// loaded, it ends within two seconds of the kill (the figures are printed),
// after at most about 0.6 s of its own processor time in the sanitizer build
// (a frame's GL shader building under way, then the shut-down): the clock is
// held to the bound of the other quits, which leaves room for a busy machine,
// and the game's own work, which other processes hardly stretch, to 2 s.
TEST_F(ZandreloE2e, AKilledXServerAtAnyMomentOfTheStartUpEndsTheGameWithStatusOne) {
    constexpr int moments = 10;
    for (int moment = 0; moment < moments; ++moment) {
        const auto at = 100ms + moment * 2000ms / moments;
        SCOPED_TRACE("killed " + std::to_string(at.count()) + " ms into the start-up");
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own";
        const fs::path home = scratch / std::to_string(moment);
        const auto started = Clock::now();
        GameProcess game(PROJECT_DIR, home, {}, {{"DISPLAY", server.name}});
        std::this_thread::sleep_until(started + at);
        const QuitCost cost = quitCost(game, [&] { server.kill(); });
        expectQuitTaken(cost, "X server killed " + std::to_string(at.count()) + " ms into the start-up", 2s);
        const std::string said = game.errorText();
        EXPECT_EQ(cost.status, 1) << "statuses above 128 are signals\n" << said;
        // A server gone before the game reached it is no display at all.
        const bool told = said.find("Lost the connection to the X server \"" + server.name + "\"; shutting down.") !=
                              std::string::npos ||
                          said.find("Error: No display: the X display \"" + server.name + "\" cannot be opened") !=
                              std::string::npos;
        EXPECT_TRUE(told) << said;
        for (const char* alarm : {"XIO:", "X Error", "Assertion", "Sanitizer", "runtime error"}) {
            EXPECT_EQ(said.find(alarm), std::string::npos) << alarm << "\n" << said;
        }
        if (fs::exists(home / "Zandrelo")) {
            EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
        }
    }
}

// Expects the game's output to hold none of the texts.
void expectNoneSaid(const std::string& said, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
    }
}

// SIGTERM at the main menu, then the X server killed at moments spread over
// the shut-down, as a desktop's log-out does: the game ends with its files
// whole, with status 0 where its shut-down had saved before the server went,
// else with status 1 and the line saying so. The faults are a game that waits
// for the lost server for ever (SDL waits for the window's unmap as it takes
// the window down) or spins on the dead connection. On this machine it ends
// within a second of the kill (the figures are printed): the game's own
// processor time after the kill, which other processes hardly stretch, is held
// to 2 s, which a spinning game passes, and the clock to a minute, for one
// that waits without working.
TEST_F(ZandreloE2e, ASigtermAtTheMenuThenTheXServerKilledEndsTheGameWithItsFilesWhole) {
    for (int moment = 0; moment <= 250; moment += 25) {
        SCOPED_TRACE("killed " + std::to_string(moment) + " ms after the SIGTERM");
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own";
        const fs::path home = scratch / std::to_string(moment);
        GameProcess game(PROJECT_DIR, home, {}, {{"DISPLAY", server.name}});
        {
            // Closed before the server goes: Xlib would end the test itself.
            XConnection x;
            ASSERT_NE(x.display, nullptr) << server.name;
            Picture shot;
            int width = 0;
            int height = 0;
            reachMainMenu(x.display, game, shot, width, height);
            if (HasFatalFailure()) {
                return;
            }
        }
        game.signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment));
        const auto workBefore = game.processorTime();
        const auto killed = Clock::now();
        server.kill();
        const int status = game.waitFor(WorkLimit{6s, 60s});
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
        const auto work = game.processorTime() - workBefore;
        const std::string said = game.errorText();
        std::cout << "X server killed " << moment << " ms after the SIGTERM: ended with " << status << " after "
                  << took.count() << " ms, " << work.count() << " ms of processor time\n";
        ASSERT_NE(status, -1) << "still running " << took.count() << " ms after the server went, after "
                              << work.count() << " ms of work\n" << said;
        EXPECT_LE(work, 2s) << said;
        EXPECT_TRUE(status == 0 || status == 1) << status << ", statuses above 128 are signals\n" << said;
        if (status == 1) {
            EXPECT_NE(said.find("Lost the connection to the X server \"" + server.name + "\"; shutting down."),
                      std::string::npos)
                << said;
        }
        expectNoneSaid(said, {"XIO:", "X connection to", "X Error", "Assertion", "Sanitizer", "runtime error"});
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << said;
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
}

// Sends the game's window the drag message twice as another program does,
// naming as its source a window that program made and closed at once, whose
// id it returns. The XdndEnter says the source's list of types is to be asked
// for (protocol version 5).
Window dragMessageFromAClosedWindow(::Display* display, Window target, const char* type) {
    const Window closed = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, closed);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(closed);
    if (std::string(type) == "XdndEnter") {
        event.xclient.data.l[1] = (5L << 24) | 1;
    } else if (std::string(type) == "XdndPosition") {
        event.xclient.data.l[2] = (10L << 16) | 10; // on the window, in root coordinates
        event.xclient.data.l[3] = CurrentTime;
        event.xclient.data.l[4] = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
    } else {
        event.xclient.data.l[2] = CurrentTime;
    }
    for (int time = 0; time < 2; ++time) {
        XSendEvent(display, target, False, NoEventMask, &event);
    }
    XSync(display, False);
    return closed;
}

// A drag from a window that has already closed, as any other program can send
// it, under the main menu and in a level: the game asks for the source's list
// of types, or answers the source, and the server refuses that request. The
// error is about another program's window and no fault of the game's: it says
// so once, in one line, and goes on; a SIGTERM afterwards ends it as always.
TEST_F(ZandreloMenuE2e, XErrorsAboutAnotherProgramsWindowAreSaidOnceAndTheGameGoesOn) {
    const std::pair<const char*, const char*> messages[] = {
        {"XdndEnter", "X_GetProperty (major code 20"},
        {"XdndPosition", "X_SendEvent (major code 25"},
        {"XdndDrop", "X_SendEvent (major code 25"},
    };
    for (const bool inLevel : {false, true}) {
        const std::string name = inLevel ? "level" : "menu";
        SCOPED_TRACE(name);
        ScreenRecord screens(x.display, scratch / "screens", "foreign_x_error_" + name);
        GameProcess game(PROJECT_DIR, scratch / name);
        reachMenu(game);
        if (HasFatalFailure()) {
            return;
        }
        const Button shown = inLevel ? hudPauseButton : startButton;
        if (inLevel) {
            ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button";
        }
        ASSERT_TRUE(buttonShown(x.display, game, width, height, shown, eventLimit)) << game.errorText();
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        std::vector<std::string> lines;
        for (const auto& [type, request] : messages) {
            SCOPED_TRACE(type);
            const Window closed = dragMessageFromAClosedWindow(x.display, window, type);
            std::ostringstream line;
            line << "The X server refused a request of the program about a resource of another program: BadWindow "
                    "(invalid Window parameter); request "
                 << request << ", minor code 0), resource 0x" << std::hex << closed << "; going on.\n";
            lines.push_back(line.str());
            ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return timesSaid(game, lines.back()) > 0; }))
                << game.errorText();
        }
        const bool still = buttonShown(x.display, game, width, height, shown, eventLimit);
        screens.take(name + "_after_the_errors");
        EXPECT_TRUE(still) << game.errorText();
        expectSigtermEndsTheGamePromptly(game, "after the errors, " + name);
        const std::string said = game.errorText();
        for (const std::string& line : lines) {
            EXPECT_EQ(timesSaid(game, line), 1) << line << said;
        }
        expectNoneSaid(said, {"shutting down", "X Error", "Assertion", "Sanitizer", "runtime error"});
    }
}

// The bases of the resource ids of the game's connections that hold no
// window: SDL opens its second one right after the window's, and the game's
// watch opens the next. Each is checked to hold a resource (Xlib's default
// graphics context, whose id is the base), which XKillClient needs.
struct IdleConnections {
    XID sdlSecond = 0;
    XID watch = 0;
};
IdleConnections idleConnectionsOf(::Display* display, Window window) {
    const XID step = reinterpret_cast<_XPrivDisplay>(display)->private4 + 1; // the resource mask's
    const XID windows = window & ~(step - 1);
    IdleConnections found{windows + step, windows + 2 * step};
    for (XID* base : {&found.sdlSecond, &found.watch}) {
        XFontStruct* graphicsContext = XQueryFont(display, *base);
        if (graphicsContext == nullptr) {
            *base = 0;
        } else {
            XFreeFontInfo(nullptr, graphicsContext, 1);
        }
    }
    return found;
}

// Another client kills a connection of the game that holds no window
// (XKillClient): its watch connection, or SDL's second one. The server and the
// window are fine: the game says so in a line and goes on, and a SIGTERM ends it
// with status 0. The faults: the watch's loss taken as the server's, and Xlib's
// own handler ending the game with status 1 when SDL closes its second
// connection at the end.
TEST_F(ZandreloE2e, AConnectionOfTheGameKilledByAnotherClientLeavesItRunningAndASigtermEndsItWithStatusZero) {
    const std::string closedLine = "Another program closed a connection of the program to the X server";
    for (const bool watch : {true, false}) {
        const std::string name = watch ? "watch" : "sdl_second";
        SCOPED_TRACE(name);
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own";
        // The test's connection before the game's: nothing else connects in between them.
        XConnection x;
        ASSERT_NE(x.display, nullptr) << server.name;
        ScreenRecord screens(x.display, scratch / "screens", "killed_connection_" + name);
        GameProcess game(PROJECT_DIR, scratch / name, {}, {{"DISPLAY", server.name}});
        Picture shot;
        int width = 0;
        int height = 0;
        reachMainMenu(x.display, game, shot, width, height);
        if (HasFatalFailure()) {
            return;
        }
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        const IdleConnections idle = idleConnectionsOf(x.display, window);
        const XID killed = watch ? idle.watch : idle.sdlSecond;
        ASSERT_NE(killed, 0u) << "no such connection after the window's 0x" << std::hex << window;
        XKillClient(x.display, killed);
        XSync(x.display, False);
        if (watch) {
            EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return timesSaid(game, closedLine) > 0; }))
                << game.errorText();
        }
        // The game goes on: the menu's buttons still light under the pointer.
        ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << game.errorText();
        const bool level = buttonShown(x.display, game, width, height, hudPauseButton, eventLimit);
        screens.take(name + "_killed_then_start");
        EXPECT_TRUE(level) << game.errorText();
        expectSigtermEndsTheGamePromptly(game, "after the " + name + " connection was killed");
        const std::string said = game.errorText();
        EXPECT_EQ(timesSaid(game, closedLine + " \"" + server.name + "\"; going on."), 1) << said;
        expectNoneSaid(said, {"Lost the connection", "X connection to", "XIO:", "X Error", "Sanitizer"});
    }
}

// A refused map shows a box. Its process killed outright takes the box's
// window with it (SDL draws the box from a child of that process) and is
// reaped, and the next refusal shows exactly one box; the game ended by
// SIGTERM or SIGKILL leaves no box on the screen.
TEST_F(ZandreloMenuE2e, ABoxWhoseProcessIsKilledLeavesNoWindowAndNoBoxOutlivesTheGame) {
    for (const int ending : {SIGTERM, SIGKILL}) {
        const std::string name = ending == SIGTERM ? "SIGTERM" : "SIGKILL";
        SCOPED_TRACE(name);
        fs::remove_all(scratch);
        ScreenRecord screens(x.display, scratch / "screens", "killed_box_" + name);
        GameProcess game(gameFolderWithARefusedMap(scratch), scratch / "home", {}, dialogAllowed);
        reachMapList(game);
        if (HasFatalFailure()) {
            return;
        }
        // A click on the map, then its refusal's box: its process and its window.
        const auto refuse = [&](pid_t& box) {
            const int before = timesSaid(game, refusedMapTold);
            EXPECT_TRUE(clickButton(x.display, game, width, height, firstListEntry)) << "no map entry";
            return waitUntil(game, eventLimit, [&] {
                box = messageBoxOf(game);
                return timesSaid(game, refusedMapTold) > before && box != 0 && messageBoxWindow(x.display) != 0;
            });
        };
        pid_t box = 0;
        ASSERT_TRUE(refuse(box)) << "no box\n" << game.errorText();
        screens.take("box");
        kill(box, SIGKILL);
        const bool killedGone = boxGone(x.display, box, 60s, "its process was killed");
        EXPECT_TRUE(killedGone) << errorWindows(x.display).size() << " box windows left";
        if (!killedGone) {
            kill(-box, SIGKILL);
        }
        EXPECT_TRUE(waitUntil(game, quitLimit, [&] { return messageBoxesOf(game).empty(); }))
            << "the killed box is left unreaped";
        screens.take("box_killed");

        pid_t next = 0;
        ASSERT_TRUE(refuse(next)) << "no box for the next refusal\n" << game.errorText();
        EXPECT_NE(next, box);
        std::this_thread::sleep_for(1s); // a second box would be up by now
        screens.take("next_box");
        EXPECT_EQ(errorWindows(x.display).size(), 1u);

        game.signal(ending);
        EXPECT_NE(game.waitFor(quitLimit), -1) << game.errorText();
        const bool gone = boxGone(x.display, next, 2s, "the game's " + name);
        screens.take("game_ended");
        EXPECT_TRUE(gone) << errorWindows(x.display).size() << " box windows left";
        if (!gone) {
            kill(-next, SIGKILL);
        }
    }
}

// The game ended by an error at its start-up (a damaged window icon), with the
// error dialog allowed: the box holds the game until it is closed, by its OK
// (Return) or from outside (its window destroyed, its X connection killed), and
// the game then ends with its status and no X error report on its standard
// error; the game killed outright leaves no box on the screen.
TEST_F(ZandreloE2e, TheFatalErrorsBoxHoldsTheGameUntilClosedAndNeverOutlivesIt) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    enum class Close { returnKey, windowDestroyed, clientKilled, gameKilled };
    const std::pair<Close, const char*> closes[] = {
        {Close::returnKey, "return_key"},
        {Close::windowDestroyed, "window_destroyed"},
        {Close::clientKilled, "client_killed"},
        {Close::gameKilled, "game_killed"},
    };
    for (const auto& [close, name] : closes) {
        SCOPED_TRACE(name);
        fs::remove_all(scratch);
        ScreenRecord screens(x.display, scratch / "screens", std::string("fatal_box_") + name);
        GameProcess game(gameFolderWith(scratch, {{"icon_a_512.png", "not a picture"}}), scratch / "home", {},
                         dialogAllowed);
        pid_t box = 0;
        Window window = 0;
        ASSERT_TRUE(waitUntil(game, eventLimit, [&] {
            box = messageBoxOf(game);
            return box != 0 && (window = messageBoxWindow(x.display)) != 0;
        })) << "no box\n" << game.errorText();
        screens.take("box");
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(game.running()) << "the game did not wait for its box\n" << game.errorText();
        switch (close) {
        case Close::returnKey:
            xdotool("key --window " + std::to_string(window) + " Return");
            break;
        case Close::windowDestroyed:
            xdotool("windowclose " + std::to_string(window));
            break;
        case Close::clientKilled:
            XKillClient(x.display, window);
            XSync(x.display, False);
            break;
        case Close::gameKilled:
            game.signal(SIGKILL);
            break;
        }
        if (close == Close::gameKilled) {
            game.waitFor(10s);
        } else {
            EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
        }
        // Closed, the box is gone before the game ends; the server may take a moment to drop its window.
        const bool gone = boxGone(x.display, box, close == Close::gameKilled ? 2s : 10s, name);
        screens.take("closed");
        EXPECT_TRUE(gone) << errorWindows(x.display).size() << " box windows left";
        if (!gone) {
            kill(-box, SIGKILL);
        }
        const std::string said = game.errorText();
        EXPECT_NE(said.find("Error: Error reading signature bytes.\n"), std::string::npos) << said;
        EXPECT_EQ(said.find("X Error of failed request"), std::string::npos) << said;
        EXPECT_EQ(said.find("X connection to"), std::string::npos) << said;
    }
}

} // namespace
