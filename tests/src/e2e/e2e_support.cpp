/*
 * Runs the real game as a child process on an X display and lets tests play it from outside:
 * xdotool sends the input, and pixels read back from the window show what came of it. GameProcess
 * starts, watches and reaps the child, and Deadline bounds waits by the clock and, where asked, by
 * the processor time the game has used, so that a slow machine doesn't fail a test. Screenshots
 * are shrunk to a small grid and compared with a stored main menu picture or an earlier shot. The
 * usual order is intro, main menu, then clicks judged by the button's colour and a changed
 * picture.
 */
#include "e2e_support.h"

#include "other_client.h"

#include <X11/Xutil.h>

#include <pugixml.hpp>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

namespace zr_e2e {

namespace {

// Xlib's default handler ends the process on a protocol error. The game's window can vanish
// between finding it and asking about it, so errors are dropped here and the callers look at what
// the request returned.
int ignoreXError(::Display*, XErrorEvent*) { return 0; }

const fs::path referencePath = fs::path(ZR_TEST_FIXTURE_DIR) / "e2e" / "main_menu.ppm";

// The header must stay in step with readReference, which refuses another grid size or maximum. The
// picture's bytes are already in the red, green, blue order that P6 wants.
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
            // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, the
            // usual layout of a 24-bit TrueColor visual.
            const unsigned long pixel = XGetPixel(image, x, y);
            const char rgb[3] = {static_cast<char>((pixel >> 16) & 0xff), static_cast<char>((pixel >> 8) & 0xff),
                                 static_cast<char>(pixel & 0xff)};
            out.write(rgb, 3);
        }
    }
    XDestroyImage(image);
}

// A colour matches a fill when all three channels lie less than 12 from it. The fills' red values
// are 192, 217 and 154, at least 25 apart, so no colour can match two of them and their order
// doesn't matter.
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

} // namespace

std::string limitText(WorkLimit limit) {
    return std::to_string(limit.work.count()) + " ms of its work or " + std::to_string(limit.clock.count()) +
           " ms on the clock";
}

// The display is null when no X server can be reached, which reachMainMenu asserts against. The
// error handler is global to the process, not tied to this connection.
XConnection::XConnection() : display(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXError); }

XConnection::~XConnection() {
    if (display) {
        XCloseDisplay(display);
    }
}

// Takes the largest viewable direct child of the root window for the game's. With none, it returns
// the root window and a size of 0 by 0, so callers must test the width before they read pixels.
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
        // A window listed by XQueryTree may be gone by now; the call then returns 0 and the window
        // is passed over.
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

// The caller owns the image and frees it with XDestroyImage. Null means no window, or a request
// the server refused, as it does when part of the window lies off the screen.
XImage* windowImage(::Display* display, int& width, int& height) {
    const Window window = gameWindow(display, width, height);
    return width > 0 ? XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 AllPlanes, ZPixmap)
                     : nullptr;
}

// Shrinks the window to gridWidth by gridHeight cells, each the mean colour of the pixels sampled
// in it, every fourth in both directions. The result has full size even without a window; it is
// then all black, so the comparisons need no special case.
Picture screenshot(::Display* display, int& width, int& height) {
    XImage* image = windowImage(display, width, height);
    Picture picture(gridWidth * gridHeight * 3, 0);
    if (!image) {
        return picture;
    }
    // The game draws on the largest 16:9 rectangle centred in its window.
    const int canvasWidth = std::min(width, height * 16 / 9);
    // A window of 1000 by 720 gives a canvas 1000 wide and 1000 * 9 / 16 = 562 high, with top at
    // (720 - 562) / 2 = 79, so the bars above and below stay out of the averages.
    const int canvasHeight = std::min(height, width * 9 / 16);
    const int left = (width - canvasWidth) / 2;
    const int top = (height - canvasHeight) / 2;
    std::vector<double> sums(picture.size(), 0.0);
    std::vector<int> counts(gridWidth * gridHeight, 0);
    for (int y = 0; y < canvasHeight; y += 4) {
        for (int x = 0; x < canvasWidth; x += 4) {
            const unsigned long pixel = XGetPixel(image, left + x, top + y);
            // As x and y stay below the canvas size, the column stays below gridWidth and the row
            // below gridHeight, which keeps the index in range.
            const int cell = (y * gridHeight / canvasHeight) * gridWidth + x * gridWidth / canvasWidth;
            sums[cell * 3] += static_cast<double>((pixel >> 16) & 0xff);
            sums[cell * 3 + 1] += static_cast<double>((pixel >> 8) & 0xff);
            sums[cell * 3 + 2] += static_cast<double>(pixel & 0xff);
            ++counts[cell];
        }
    }
    XDestroyImage(image);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // Three bytes share one count, hence i / 3. A cell that got no sample divides by 1 and
        // comes out black.
        picture[i] = static_cast<unsigned char>(sums[i] / std::max(counts[i / 3], 1));
    }
    return picture;
}

// Mean distance per colour byte, from 0 for equal pictures to 255 for black against white. The
// first picture must not be empty, and the second must be at least as long.
double difference(const Picture& a, const Picture& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    }
    return sum / static_cast<double>(a.size());
}

// Gives an empty picture when the file is missing, has another grid size or ends early;
// fromMainMenu treats that as no reference.
Picture readReference() {
    std::ifstream in(referencePath, std::ios::binary);
    std::string magic;
    int w = 0;
    int h = 0;
    int max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace byte parts the header from the pixels. Left unread, it would shift
    // all the colours by one byte.
    in.get();
    Picture picture(gridWidth * gridHeight * 3, 0);
    if (magic != "P6" || w != gridWidth || h != gridHeight || max != 255) {
        return {};
    }
    in.read(reinterpret_cast<char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    return in ? picture : Picture{};
}

// Without a reference the answer is the largest distance there is, so no shot is taken for the
// menu by accident. In waitForIntro a bright enough picture then counts as the intro.
double fromMainMenu(const Picture& shot, const Picture& reference) {
    return reference.empty() ? 255.0 : difference(shot, reference);
}

// The parent returns right after the fork, so the game may not have started yet. A failed start
// shows up later as exit status 90 (folder not entered) or 91 (program not run) from waitFor.
GameProcess::GameProcess(const fs::path& folder, const fs::path& home, const fs::path& output,
                         const Environment& environment)
    : errorFile(output.empty() ? home / "stderr.txt" : output) {
    fs::create_directories(home);
    pid = fork();
    if (pid == 0) {
        // The game never outlives the test, and never holds the test's output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(folder.c_str()) != 0) {
            // _exit and not exit: the child is a copy of the test process and must not run its
            // exit handlers or flush its buffers a second time.
            _exit(90);
        }
        // Opened after chdir, so a relative path would be looked up below the game's folder.
        // Standard output is then pointed at the same file, which puts both streams into
        // errorText.
        std::freopen(errorFile.c_str(), "w", stderr);
        dup2(fileno(stderr), STDOUT_FILENO);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("ZANDRELO_NO_DIALOG", "1", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Applied after the settings above, so a test can override them. An empty value removes
        // the variable instead of setting it to nothing.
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

// Once the child has been reaped its number may belong to another process, so the kill is left out
// after exited is set. The waitpid keeps a killed game from staying behind as a zombie.
GameProcess::~GameProcess() {
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// Returns the exit status, 128 plus the signal number for a game ended by a signal (SIGKILL gives
// 137), or -1 if it still runs at the limit. A limit of 0 ms polls once. After the end, further
// calls return the stored status.
int GameProcess::waitFor(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!exited) {
        int status = 0;
        rusage usage{};
        // wait4 also hands over the processor time used, which has to be saved now because reaping
        // removes the /proc entry that processorTime reads. A game that is merely stopped isn't
        // reported and counts as running.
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

// Polls through the other overload, since that call is what notices and reaps an ended game. The
// budget of work starts at the time already used when Deadline is built.
int GameProcess::waitFor(WorkLimit limit) {
    const Deadline end(*this, limit);
    int status = waitFor(0ms);
    while (status == -1 && !end.passed()) {
        std::this_thread::sleep_for(20ms);
        status = waitFor(0ms);
    }
    return status;
}

void GameProcess::signal(int number) { kill(pid, number); }

std::chrono::milliseconds GameProcess::processorTime() {
    if (exited) {
        return usedAtExit;
    }
    const std::string text = fileText("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(text.substr(text.rfind(')') + 2)); // after the name, which may hold blanks
    std::string field;
    long ticks = 0;
    // The text now starts at field 3, the state, so the loop counts from 3. Fields 14 and 15 hold
    // the ticks spent in user and system mode, and only those are added.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        ticks += i >= 14 ? std::stol(field) : 0; // user and system time
    }
    // At the usual 100 ticks a second, 250 ticks make 2500 ms.
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::string GameProcess::errorText() const { return fileText(errorFile); }

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
int timesSaid(const GameProcess& game, const std::string& text) {
    const std::string said = game.errorText();
    int count = 0;
    for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// Collects the lines that speak of an assertion or show an absolute path. A slash starts such a
// path at the start of the line or after a blank, quote, bracket, equals sign or colon, if a
// letter or digit follows: "(/home" counts, "xml/maps" and "://" don't.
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

void expectNoneSaid(const std::string& said, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
    }
}

// The arguments pass through a shell unquoted, so they must hold nothing the shell would
// interpret. The call returns after the tool has finished, which keeps successive inputs in order.
void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    // A busy machine may fail to start the process, which the shell reports
    // as 127: an input that never went out would pass for one the game
    // ignored, so it goes out again. What xdotool itself fails at (a window
    // already gone) is the test's to judge.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int status = std::system(command.c_str());
        if (status != -1 && !(WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127))) {
            return;
        }
        std::this_thread::sleep_for(200ms);
    }
    // Reached after five attempts with 200 ms after each. The failure isn't fatal, so the caller
    // carries on.
    ADD_FAILURE() << "xdotool could not be run: " << arguments;
}

// Turns a point of the 1280 by 720 layout into window pixels. In a window of 1600 by 720 the unit
// is 1 and left is 160, so (640, 360) becomes (800, 360). The scale comes from the height alone,
// which suits windows at least as wide as 16:9.
WindowPoint onWindow(int width, int height, double x, double y) {
    const double unit = height / 720.0;
    const int left = static_cast<int>((width - 1280 * unit) / 2);
    return {left + static_cast<int>(x * unit), static_cast<int>(y * unit)};
}

// Without a window argument, mousemove takes screen coordinates, so this relies on the game's
// window sitting at the screen's top left corner.
void movePointer(WindowPoint point) {
    xdotool("mousemove " + std::to_string(point.x) + " " + std::to_string(point.y));
}

// Averages a 5 by 5 square, which evens out single odd pixels. With no window, or a square that
// reaches over its edge, the result is black, and lookAt finds no button in that.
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

// Both sides of the button must show the same state. A button half covered or caught in the middle
// of being redrawn gives none.
Look buttonLook(::Display* display, int width, int height, const Button& button) {
    const Look left = lookAt(display, onWindow(width, height, button.x - button.fillOffset, button.y));
    const Look right = lookAt(display, onWindow(width, height, button.x + button.fillOffset, button.y));
    return left == right ? left : Look::none;
}


double brightness(const Picture& picture) { return difference(picture, Picture(picture.size(), 0)); }

Deadline::Deadline(GameProcess& game, std::chrono::milliseconds limit) : game(game), clockEnd(Clock::now() + limit) {}

// The work limit is an amount from now on: a game that has used 3000 ms and gets 2 s more passes
// its end at 5000 ms. The other constructor sets no work end, leaving the clock alone to decide.
Deadline::Deadline(GameProcess& game, WorkLimit limit)
    : game(game), clockEnd(Clock::now() + limit.clock), workEnd(game.processorTime() + limit.work) {}

bool Deadline::passed() const {
    return Clock::now() >= clockEnd || (workEnd && game.processorTime() >= *workEnd);
}

// Returns whether the button was seen pressed, not whether the click had an effect; hop adds that
// check. A hover that never shows doesn't stop the click.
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
    // Sent even if the pressed look never came, because the display would otherwise go on holding
    // the button down.
    xdotool("mouseup 1");
    return pressed;
}

// Compares with one fixed picture, so a slow fade adds up until the mean distance passes 4 of 255.
// The picture must be taken before the input whose effect is awaited.
bool pictureChanged(::Display* display, GameProcess& game, const Picture& before) {
    return waitUntil(game, eventLimit, [&] {
        int w = 0;
        int h = 0;
        return difference(screenshot(display, w, h), before) > 4.0;
    });
}

// The intro counts as shown once a picture is neither dark nor close to the menu. With
// shownOrPassed, a picture like the menu ends the wait too, as a quick intro can be over before
// the first shot. The assertion leaves just this function, so callers must check for a fatal
// failure.
void waitForIntro(::Display* display, GameProcess& game, Picture& shot, int& width, int& height, IntroWait wait) {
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

// With ZR_E2E_WRITE_REFERENCE set, nothing is compared: the first shot taken more than 40 s after
// the start is stored as the new reference, so eventLimit has to leave room for that.
void waitForMainMenu(::Display* display, GameProcess& game, Picture& shot, int& width, int& height, bool skipping) {
    const Picture reference = readReference();
    const bool writing = std::getenv("ZR_E2E_WRITE_REFERENCE") != nullptr;
    bool menuShown = false;
    const auto skipped = Clock::now();
    const Deadline end(game, eventLimit);
    while (!end.passed() && game.running()) {
        if (skipping) {
            // Sent again in each round, since a key pressed before the game reads input would be
            // lost.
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

// The first picture is taken before the click, so a fast change can't be missed; it also refreshes
// the size that clickButton needs. If the press isn't seen, the wait for a change is skipped.
bool hop(::Display* display, GameProcess& game, int& width, int& height, const Button& button) {
    const Picture before = screenshot(display, width, height);
    return clickButton(display, game, width, height, button) && pictureChanged(display, game, before);
}

// Must be called while a test runs, as there is no current test info otherwise. reachMainMenu
// compares two counts, so a fatal failure from earlier in the same test isn't blamed on it.
int fatalFailures() {
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    int count = 0;
    for (int i = 0; i < result.total_part_count(); ++i) {
        count += result.GetTestPartResult(i).fatally_failed() ? 1 : 0;
    }
    return count;
}

bool reachMainMenu(::Display* display, GameProcess& game, int& width, int& height) {
    const int before = fatalFailures();
    const auto failed = [&] { return fatalFailures() != before; };
    // In a function of its own, so that an assertion ends only the wait.
    [&] {
        ASSERT_NE(display, nullptr) << "needs an X display (run under xvfb-run)";
        Picture shot;
        waitForIntro(display, game, shot, width, height, IntroWait::shownOrPassed);
        if (!failed()) {
            waitForMainMenu(display, game, shot, width, height, true);
        }
    }();
    return !failed();
}

void closeGameWindow(::Display* display) {
    int width = 0;
    int height = 0;
    sendWindowClose(display, gameWindow(display, width, height));
}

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
    // Two 32-bit units are enough to tell that an icon exists. A missing property also reads as
    // Success, but with no items, hence the count below. The shown flag tells a window without an
    // icon from no window at all.
    const bool read = shown && XGetWindowProperty(display, window, icon, 0, 2, False, AnyPropertyType, &type, &format,
                                                  &items, &left, &data) == Success;
    if (data) {
        XFree(data);
    }
    return read && items > 0;
}

bool waitForWindowWithIcon(::Display* display, GameProcess& game) {
    bool shown = false;
    return waitUntil(game, eventLimit, [display, &shown] { return windowHasIcon(display, shown); });
}

// Reads to the end of the stream and doesn't ask for the size, which /proc files report as 0. A
// file that can't be opened gives empty text.
std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Builds a copy of the shipped data folder out of links, with real files just for the changes. A
// key in changed is a path below data with forward slashes; its text replaces the file, and no
// text leaves it out. The walk follows the shipped names, so a key that matches none of them adds
// nothing.
void mirrorDataFolder(const fs::path& copy, const ChangedFiles& changed, const fs::path& below) {
    const fs::path shipped = fs::path(PROJECT_DIR) / "data";
    fs::create_directories(copy / below);
    for (const auto& entry : fs::directory_iterator(shipped / below)) {
        const fs::path path = below / entry.path().filename();
        const std::string name = path.generic_string();
        const auto own = changed.find(name);
        // The map is sorted, so the first key not below "xml/maps/" is enough to tell whether
        // anything inside that folder changes. Such a folder has to be a real one, because a file
        // written through a link would land in the shipped data.
        const auto inside = changed.lower_bound(name + "/");
        if (own != changed.end()) {
            if (own->second) {
                std::ofstream(copy / path, std::ios::binary) << *own->second;
            }
        } else if (inside != changed.end() && inside->first.rfind(name + "/", 0) == 0) {
            mirrorDataFolder(copy, changed, path);
        } else {
            // Throws if the name is already there, so the copy must start out empty.
            fs::create_symlink(entry.path(), copy / path);
        }
    }
}

fs::path gameFolderWith(const fs::path& scratch, const ChangedFiles& changed) {
    mirrorDataFolder(scratch / "game" / "data", changed);
    return scratch / "game";
}

// Stops at the bracket, so a search for it matches whatever reason follows.
const std::string refusedMapTold = "Couldn't load the map xml/maps/LP1/0001.xml (";

// The text breaks off inside a tag, so it isn't well-formed XML.
fs::path gameFolderWithARefusedMap(const fs::path& scratch) {
    return gameFolderWith(scratch, {{"xml/maps/LP1/0001.xml", "<Map name=\"First\"><Quenviks><Quenvik x="}});
}

// The empty value makes GameProcess remove the variable it sets by default.
const Environment dialogAllowed{{"ZANDRELO_NO_DIALOG", ""}};

void writeOldProgress(const fs::path& persistence) {
    fs::create_directories(persistence / "maps" / "LP1");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete when the function returns.
    std::ofstream(persistence / "config.xml")
        << "<?xml version=\"1.0\" ?>\n<QuenvikConfig>\n    <General input_method=\"4\" vibration_enabled=\"1\" />\n"
           "    <Sound sfx_muted=\"0\" bgm_muted=\"0\" bgm_volume=\"100\" />\n</QuenvikConfig>\n";
    std::ofstream(persistence / "persistence.xml")
        << "<?xml version=\"1.0\" ?>\n<QuenvikPersistence>\n    <General quenviks_saved=\"12\" levels_started=\"3\" "
           "game_started=\"2\" first_start=\"0\" />\n</QuenvikPersistence>\n";
    std::ofstream(persistence / "maps" / "LP1" / "0001.xml")
        << "<Map completed=\"0\" perfect=\"0\" visible=\"1\" unlocked=\"1\" name=\"First\" />\n";
}

// Lists the files pugixml can't parse, one relative path a line; an empty result means all parsed.
// Regular files are tried whatever their extension, and an empty one counts as broken.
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

// Field 4 compares the parent process, and any other value the process group. A name may itself
// hold brackets, so it runs from the first "(" to the last ")": "42 (a) b) S 7 42" gives the name
// "a) b", state S, parent 7 and group 42.
std::map<pid_t, std::string> processesWith(int field, pid_t number, bool zombiesToo) {
    std::map<pid_t, std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        const std::string stat = fileText(entry.path() / "stat");
        const std::size_t open = stat.find('(');
        const std::size_t close = stat.rfind(')');
        // The process ended after the folder was listed, so its stat file gave no text.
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

// Looks among the game's direct children and returns the lowest matching process number, or 0 if
// there is none.
pid_t messageBoxOf(GameProcess& game) {
    for (const auto& [pid, name] : processesWith(4, game.id())) {
        if (name.rfind("vexl-message", 0) == 0) {
            return pid;
        }
    }
    return 0;
}

ScreenRecord::ScreenRecord(::Display* display, fs::path scratch, std::string name)
    : display(display), folder(std::move(scratch)), kept(fs::path(E2E_ARTEFACT_DIR) / std::move(name)) {
    fs::create_directories(folder);
}

// The screens are copied out only when the test has failed, so this must run before the scratch
// folder is removed. An earlier copy goes first, since fs::copy reports an error for files that
// already exist.
ScreenRecord::~ScreenRecord() {
    if (::testing::Test::HasFailure()) {
        fs::remove_all(kept);
        fs::create_directories(kept.parent_path());
        fs::copy(folder, kept, fs::copy_options::recursive);
        std::cerr << "screens of the run kept in " << kept << "\n";
    }
}

void ScreenRecord::take(const std::string& screen) {
    char number[16]; // room for any int
    // Two digits keep the files in the order taken when sorted by name, up to 99: the seventh shot
    // of "menu" becomes 07_menu.ppm.
    std::snprintf(number, sizeof number, "%02d_", ++count);
    saveScreen(display, folder / (number + screen + ".ppm"));
}

// A line such as "120 right jump # over the gap" yields two actions at step 120. Lines that don't
// start with a number are skipped, and steps below 1 are raised to 1. The stable sort keeps the
// file's order within a step.
ScriptPlayer::ScriptPlayer(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        long step = 0;
        if (!(words >> step)) {
            continue;
        }
        for (std::string action; words >> action;) {
            actions.push_back({std::max(step, 1L), action});
        }
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.step < b.step; });
}

// The display outlives the test, so keys still held would reach the next game.
ScriptPlayer::~ScriptPlayer() { xdotool("keyup d keyup a"); }

// Lists each step once, which works because the actions are sorted: steps 60, 60 and 120 give
// "60,120". An empty script gives an empty value, which GameProcess turns into no variable at all.
Environment ScriptPlayer::environment() const {
    std::string steps;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i == 0 || actions[i].step != actions[i - 1].step) {
            steps += (steps.empty() ? "" : ",") + std::to_string(actions[i].step);
        }
    }
    return {{"ZANDRELO_TEST_STOP_AT_LEVEL_STEPS", steps}};
}

// Plays at most one step a call, and only while the game is stopped (state T), so the keys arrive
// at the same step however fast the machine is. Tests have to call it again and again, or the game
// stays stopped.
void ScriptPlayer::poll(::Display* display, GameProcess& game) {
    if (next == actions.size() || processState(game.id()) != 'T') {
        return;
    }
    const long step = actions[next].step;
    std::string keys;
    for (; next < actions.size() && actions[next].step == step; ++next) {
        const std::string& action = actions[next].action;
        if (action == "right") {
            // The opposite key is released first, so the two directions are never held together.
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
    // Unknown actions add no keys, but the game is still resumed below; the substr drops the
    // leading blank.
    if (!keys.empty()) {
        xdotool(keys.substr(1));
    }
    // The server has sent the game the key events by the time it answers a
    // request made after the key tool's own; only then may the game read them.
    XSync(display, False);
    game.signal(SIGCONT);
    const auto now = Clock::now();
    if (!first) {
        first = now;
    }
    played << "step " << step << " at " << std::chrono::duration_cast<std::chrono::milliseconds>(now - *first).count()
           << " ms:" << keys << "\n";
}

// Returns the letter after the bracketed name, as T in "42 (game) T", or 0 once the process has no
// entry.
char processState(pid_t pid) {
    const std::string text = fileText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name = text.rfind(')');
    return name == std::string::npos || name + 2 >= text.size() ? 0 : text[name + 2];
}

// kill returns before the stop has taken hold, hence the polling. After ten seconds the function
// returns without reporting a failure, and SIGCONT is needed to let the game go on.
void holdStill(GameProcess& game) {
    game.signal(SIGSTOP);
    for (const auto end = Clock::now() + 10s; Clock::now() < end;) {
        // Stopped, or ended (a zombie, or gone).
        const char state = processState(game.id());
        if (state == 0 || std::string("TtZX").find(state) != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// The limit is on processor time after the quit, not on elapsed time, so a busy machine doesn't
// fail a game that quits with little work.
void expectQuitTaken(const QuitCost& cost, const std::string& what, std::chrono::milliseconds workLimit) {
    std::cout << what << ": ended after " << cost.took.count() << " ms, " << cost.work.count()
              << " ms of processor time\n";
    EXPECT_NE(cost.status, -1) << what << ": still running " << limitText(quitLimit) << " on";
    EXPECT_LE(cost.work, workLimit) << what << ": " << cost.work.count() << " ms of processor time after the quit";
}

void expectSigtermEndsTheGamePromptly(GameProcess& game, const std::string& state, std::chrono::milliseconds workLimit) {
    const QuitCost cost = quitCost(game, [&] { game.signal(SIGTERM); });
    // Status 0 asks for an orderly exit. A game simply killed by the signal would give 128 + 15 =
    // 143.
    EXPECT_EQ(cost.status, 0) << game.errorText();
    expectQuitTaken(cost, "SIGTERM " + state, workLimit);
}

// The process number keeps test processes running side by side apart. A folder left by an earlier
// process with the same number is cleared first.
ZandreloE2e::ZandreloE2e() : scratch(fs::temp_directory_path() / ("zandrelo_e2e_" + std::to_string(getpid()))) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // The display outlives each test and takes no press of a button it holds
    // down: a run that ended between a press and its release would leave this
    // test's first click swallowed, its release freeing the button with
    // nothing clicked. A release of a button that is up makes no event.
    xdotool("mouseup 1");
}

ZandreloE2e::~ZandreloE2e() { fs::remove_all(scratch); }

// A failure on the way to the menu is already recorded, so the early return adds no message. The
// assertions end only this function, and a caller must check for a fatal failure before going on.
void ZandreloMenuE2e::reachMapList(GameProcess& game) {
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(hop(x.display, game, width, height, mapsButton)) << "no pack list\n" << game.errorText();
    ASSERT_TRUE(hop(x.display, game, width, height, firstListEntry)) << "no map list\n" << game.errorText();
}

} // namespace zr_e2e
