// The game among the other clients of its X server: no display, the server
// lost, its window destroyed, resized or given a large icon by another program,
// drag messages from other programs, and its connections killed.

#include "e2e_support.h"
#include "other_client.h"
#include "own_x_server.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <iostream>
#include <random>
#include <utility>

namespace zr_e2e {
namespace {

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

// The X server killed under the main menu and under a level: the game notices,
// saves as at any quit and ends on its own with status 1 (on a quiet machine
// within a second; the bound leaves room for a busy one).
TEST_F(ZandreloE2e, AKilledXServerUnderTheMenuOrALevelEndsTheGameWithStatusOneAndItsFilesWhole) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "level" : "menu");
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
        const fs::path home = scratch / (inLevel ? "level" : "menu");
        const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
        writeOldProgress(persistence);
        GameProcess game(PROJECT_DIR, home, {}, {{"DISPLAY", server.name}});
        {
            // Closed before the server goes: Xlib would end the test itself.
            XConnection x;
            ASSERT_NE(x.display, nullptr) << server.name;
            ScreenRecord screens(x.display, scratch / "screens", inLevel ? "lost_x_level" : "lost_x_menu");
            int width = 0;
            int height = 0;
            if (!reachMainMenu(x.display, game, width, height)) {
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
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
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

// The window destroyed by another program (xdotool windowclose destroys it)
// in the intro, under the main menu and in a level: the game says so in one
// line, saves as at any quit and ends on its own with status 1, with no X error
// report, line about another program's resource, abort or crash.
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
        if (stage == Stage::intro) {
            Picture shot;
            waitForIntro(x.display, game, shot, width, height);
        } else {
            reachMainMenu(x.display, game, width, height);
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
        // The requests about the window that fail once it is gone are the
        // window's loss, not another program's resources.
        for (const char* alarm :
             {"X Error", "Assertion", "Sanitizer", "runtime error", "resource of another program"}) {
            EXPECT_EQ(said.find(alarm), std::string::npos) << alarm << "\n" << said;
        }
        for (const char* file : {"config.xml", "persistence.xml", "maps/LP1/0001.xml"}) {
            EXPECT_TRUE(fs::exists(persistence / file)) << file;
        }
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
}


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
        int width = 0;
        int height = 0;
        if (!reachMainMenu(x.display, game, width, height)) {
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

// A screen wider than SDL makes a window (16384 pixels; several monitors side
// by side reach it): the game's window is as wide as SDL takes, within the
// screen, the game reaches its menu on it, and the window manager's close ends
// it with status 0 and its configuration written. Before, SDL refused the
// window and the game ended with nothing written.
TEST_F(ZandreloE2e, OnAScreenWiderThanAWindowCanBeTheGameReachesItsMenuAndQuitsAsAnywhere) {
    OwnXServer server("20000x600x24");
    ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
    XConnection x;
    ASSERT_NE(x.display, nullptr) << server.name;
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home, {}, {{"DISPLAY", server.name}});
    int width = 0;
    int height = 0;
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    EXPECT_EQ(width, 16384);
    EXPECT_EQ(height, 600);
    closeGameWindow(x.display);
    EXPECT_EQ(game.waitFor(quitLimit), 0) << game.errorText();
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << game.errorText();
    EXPECT_EQ(alarmingLines(game.errorText()), "") << game.errorText();
}

using Size = std::pair<int, int>;

// The X screen's size as the root window has it now, each side within the GL's.
Size screenWithin(::Display* display, int glSide) {
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    return {std::min(root.width, glSide), std::min(root.height, glSide)};
}

// Another program (this test's connection, XResizeWindow and XSync) sizes the
// game's window at the menu far beyond what the GL can present, then back,
// and at last gives it its own size. The software GL reads the window's size
// at each frame's first draw and crashes presenting a picture of 2 GiB or more
// (a 32767-pixel square rounds up to 4 GiB), so the window itself must never
// be larger than the bound, whatever the timing: every size the test sees
// stays within the X screen's (the root window's), itself within the
// 16384-pixel sides of Mesa's largest viewport. Rows: held huge for three
// seconds; 300 rounds to a 32767-pixel square and back to 1280x720 with
// random gaps of 0-20 ms; five quick rounds through the edges of the bound
// and the GL's. Each row ends with a size asked nowhere else in it: a resize
// to the size the window has at that moment is no change to the server and
// asks the game nothing, so a last size asked before would be dropped while
// the game still grants earlier ones, which then settle. After each row the
// game draws again (Exit lit under the pointer, which only a new frame
// shows), plays on (Start opens a level) and a SIGTERM ends it with status 0
// and its files written.
TEST_F(ZandreloMenuE2e, AWindowResizedByAnotherProgramNeverGrowsBeyondWhatTheGlPresents) {
    constexpr Size huge{32767, 32767};
    constexpr int glSide = 16384; // Mesa's software GL's largest viewport
    const Size bound = screenWithin(x.display, glSide);
    struct Race {
        const char* name;
        std::vector<Size> sizes; // asked in turn, each round
        int rounds;
        int largestGapMs; // random, after each size
        Size last; // asked after the rounds, nowhere else in the row
        std::chrono::milliseconds hold; // after the last size
    };
    const Race races[] = {
        {"held_huge", {}, 0, 0, huge, 3s},
        {"300_random", {huge, {1280, 720}}, 300, 20, {1200, 675}, 0s},
        {"5_quick",
         {huge, {16385, 16}, {glSide, glSide}, {bound.first + 1, 16}, {16, bound.second + 1}, {1, 1}, {1280, 720}},
         5,
         0,
         {1200, 675},
         0s},
    };
    for (const Race& race : races) {
        SCOPED_TRACE(race.name);
        ScreenRecord screens(x.display, scratch / "screens", race.name);
        const fs::path home = scratch / race.name;
        GameProcess game(PROJECT_DIR, home);
        if (!reachMainMenu(x.display, game, width, height)) {
            return;
        }
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        movePointer({1, 1});
        const auto exitLooks = [&](Look look) {
            return waitUntil(game, eventLimit, [&] { return buttonLook(x.display, width, height, exitButton) == look; });
        };
        ASSERT_TRUE(exitLooks(Look::plain)) << "no exit button\n" << game.errorText();

        const auto sizeNow = [&] {
            XWindowAttributes now{};
            XGetWindowAttributes(x.display, window, &now);
            return Size{now.width, now.height};
        };
        const auto resize = [&](Size size) {
            XResizeWindow(x.display, window, static_cast<unsigned>(size.first), static_cast<unsigned>(size.second));
            XSync(x.display, False);
        };
        std::mt19937 random(2024);
        std::uniform_int_distribution<int> gap(0, race.largestGapMs);
        Size largestSeen{0, 0};
        const auto see = [&] {
            const Size seen = sizeNow();
            largestSeen = {std::max(largestSeen.first, seen.first), std::max(largestSeen.second, seen.second)};
        };
        for (int round = 0; round < race.rounds; ++round) {
            for (const Size& size : race.sizes) {
                resize(size);
                std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
                see();
            }
        }
        ASSERT_NE(race.last, (Size{width, height})) << "the last size must be a change";
        resize(race.last);
        std::this_thread::sleep_for(race.hold);
        see();
        ASSERT_TRUE(game.running()) << "ended by the resizes\n" << game.errorText();
        EXPECT_LE(largestSeen.first, bound.first);
        EXPECT_LE(largestSeen.second, bound.second);
        // The resizes are granted in turn, the last one cut to the bound; the
        // game's own size is asked only then, so that it is a change too.
        const Size settled{std::min(race.last.first, bound.first), std::min(race.last.second, bound.second)};
        const auto sizeText = [](Size size) { return std::to_string(size.first) + "x" + std::to_string(size.second); };
        EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return sizeNow() == settled; }))
            << "the last resize not granted within the bound: " << sizeText(sizeNow()) << " for "
            << sizeText(settled);
        resize({width, height});
        EXPECT_TRUE(waitUntil(game, eventLimit, [&] { return sizeNow() == Size{width, height}; }))
            << "the window's own size not given back: " << sizeText(sizeNow()) << " for "
            << sizeText({width, height});

        movePointer(onWindow(width, height, exitButton.x, exitButton.y));
        EXPECT_TRUE(exitLooks(Look::hovered)) << "nothing drawn after the resizes\n" << game.errorText();
        screens.take("back");
        EXPECT_LT(fromMainMenu(screenshot(x.display, width, height), readReference()), menuLikeness);
        ASSERT_TRUE(clickButton(x.display, game, width, height, startButton)) << game.errorText();
        EXPECT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit))
            << "no level after Start\n" << game.errorText();
        screens.take("level");

        game.signal(SIGTERM);
        EXPECT_EQ(game.waitFor(quitLimit), 0) << game.errorText();
        expectNoneSaid(game.errorText(), {"X Error", "Assertion", "Sanitizer", "runtime error"});
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
}

// Runs where another program resizes the game's window at the menu to a
// 32767-pixel square and back without a pause, and a quit comes once the flood
// is under way: the game ends as at any quit while the flood goes on, with
// status 0 and its files written. Up to the window's end, every size the other
// program sees stays within the X screen's, the size guard's bound: the guard
// ends after the window (before, the window reached a 32767-pixel square
// between the two in most runs).
//
// The game draws on during the flood, each frame at the size the window has
// then, and the GL's buffers are made anew for each, as the size changes
// between frames: a frame costs what a full-screen one does, and the quit
// waits for the drawing of the frame under way (which is not presented).
// That no frame follows the step that takes the quit is counted by the engine
// loop's own test; here the quit is held to quitLimit's minute of work, the
// bound of a quit taken at all: one that waited for the flood's end would never
// end.
class FloodQuitE2e : public ZandreloMenuE2e {
protected:
    template <typename Quit>
    void expectAQuitDuringAFloodEndsTheGame(const std::string& what, Quit quit) {
        const fs::path home = scratch / "home";
        GameProcess game(PROJECT_DIR, home);
        if (!reachMainMenu(x.display, game, width, height)) {
            return;
        }
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        ResizeFlood flood(window);
        const bool underWay = waitUntil(game, eventLimit, [&] { return flood.rounds >= 100; });
        const QuitCost cost = quitCost(game, [&] { quit(game); });
        ASSERT_TRUE(underWay) << "no flood";
        std::cout << flood.rounds << " rounds of resizes until the game ended\n";
        EXPECT_EQ(cost.status, 0) << game.errorText();
        expectQuitTaken(cost, what + " during a flood of resizes", quitLimit.work);
        const Size bound = screenWithin(x.display, 16384);
        EXPECT_LE(flood.largestWidth, bound.first) << "the window grew beyond the screen";
        EXPECT_LE(flood.largestHeight, bound.second) << "the window grew beyond the screen";
        expectNoneSaid(game.errorText(), {"X Error", "Assertion", "Sanitizer", "runtime error"});
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    }
};

TEST_F(FloodQuitE2e, ASigtermEndsTheGameAsAlways) {
    expectAQuitDuringAFloodEndsTheGame("SIGTERM", [](GameProcess& game) { game.signal(SIGTERM); });
}

// The window manager's close is taken at the game's next step, as anywhere
// else. Before, the close waited until the flood ended, and the game did not
// step.
TEST_F(FloodQuitE2e, AWindowCloseEndsTheGameAsAlways) {
    expectAQuitDuringAFloodEndsTheGame("window closed", [&](GameProcess&) { closeGameWindow(x.display); });
}

// A drag-and-drop message as another program sends it to the game's window,
// from the source window named; the XdndEnter offers the types given, or says
// that the source's list of types is to be asked for (protocol version 5).
void sendDragMessage(::Display* display, Window target, const char* type, Window source,
                     const std::array<long, 3>& types = {}) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    if (std::string(type) == "XdndEnter") {
        const bool listed = types == std::array<long, 3>{};
        event.xclient.data.l[1] = (5L << 24) | (listed ? 1 : 0);
        std::copy(types.begin(), types.end(), &event.xclient.data.l[2]);
    } else if (std::string(type) == "XdndPosition") {
        event.xclient.data.l[2] = (10L << 16) | 10; // on the window, in root coordinates
        event.xclient.data.l[3] = CurrentTime;
        event.xclient.data.l[4] = static_cast<long>(XInternAtom(display, "XdndActionCopy", False));
    } else if (std::string(type) == "XdndDrop") {
        event.xclient.data.l[2] = CurrentTime;
    }
    XSendEvent(display, target, False, NoEventMask, &event);
}

// A drag over the window and dropped on it, as a file manager sends it.
void dragAndDrop(::Display* display, Window target, Window source, const std::array<long, 3>& types = {}) {
    sendDragMessage(display, target, "XdndEnter", source, types);
    sendDragMessage(display, target, "XdndPosition", source);
    sendDragMessage(display, target, "XdndDrop", source);
    sendDragMessage(display, target, "XdndLeave", source);
}

// A window this client made and closed at once.
Window closedWindow(::Display* display) {
    const Window closed = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, closed);
    return closed;
}

// Whether the window says it takes drops (the XdndAware property).
bool takesDrops(::Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, XInternAtom(display, "XdndAware", False), 0, 1, False, AnyPropertyType,
                       &type, &format, &items, &left, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return type != None;
}

// The game takes no drops: its window does not say it takes them, and the
// drag messages other programs send it anyway are ignored, whatever they name.
// Answering them made requests the server refused: the names of types that
// were never made (then SDL crashed on the missing name), a source window that
// has closed, or an id of the game's own range it never made (then taken for
// the game's own, which ended it). After each kind the game still plays (Start
// opens a level) and a SIGTERM ends it as always, without a line about X.
TEST_F(ZandreloMenuE2e, DragMessagesFromOtherProgramsAreIgnoredAndTheGamePlaysOn) {
    struct Drag {
        const char* name;
        void (*send)(::Display*, Window);
    };
    const Drag drags[] = {
        {"types never made",
         [](::Display* display, Window window) {
             dragAndDrop(display, window, closedWindow(display), {0x1ffffff0, 0x1ffffff1, 0x1ffffff2});
         }},
        {"a source of the game's own range it never made",
         [](::Display* display, Window window) {
             const XID mask = reinterpret_cast<_XPrivDisplay>(display)->private4; // every client's range is alike
             dragAndDrop(display, window, (window & ~mask) | (mask & ~XID{0xf}));
         }},
        {"a source that has closed",
         [](::Display* display, Window window) { dragAndDrop(display, window, closedWindow(display)); }},
        {"100 drags from sources that have closed",
         [](::Display* display, Window window) {
             for (int drag = 0; drag < 100; ++drag) {
                 dragAndDrop(display, window, closedWindow(display));
             }
         }},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.name);
        const fs::path home = scratch / drag.name;
        GameProcess game(PROJECT_DIR, home);
        if (!reachMainMenu(x.display, game, width, height)) {
            return;
        }
        const Window window = gameWindow(x.display, width, height);
        ASSERT_NE(window, DefaultRootWindow(x.display)) << "no game window";
        EXPECT_FALSE(takesDrops(x.display, window));
        drag.send(x.display, window);
        XSync(x.display, False);
        EXPECT_TRUE(clickButton(x.display, game, width, height, startButton)) << "no start button\n"
                                                                             << game.errorText();
        EXPECT_TRUE(buttonShown(x.display, game, width, height, hudPauseButton, eventLimit))
            << "no level started\n" << game.errorText();
        expectSigtermEndsTheGamePromptly(game, std::string("after ") + drag.name);
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
        expectNoneSaid(game.errorText(), {"refused", "shutting down", "X Error", "Assertion", "Sanitizer",
                                          "runtime error", "DEADLYSIGNAL"});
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
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
        // The test's connection before the game's: nothing else connects in between them.
        XConnection x;
        ASSERT_NE(x.display, nullptr) << server.name;
        ScreenRecord screens(x.display, scratch / "screens", "killed_connection_" + name);
        GameProcess game(PROJECT_DIR, scratch / name, {}, {{"DISPLAY", server.name}});
        int width = 0;
        int height = 0;
        if (!reachMainMenu(x.display, game, width, height)) {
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

} // namespace
} // namespace zr_e2e
