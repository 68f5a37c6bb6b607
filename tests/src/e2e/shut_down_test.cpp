// How a run ends: SIGTERM and the window's close at every stage of the game,
// a log-out that takes the X server away after the SIGTERM, and the message
// boxes the game shows, which never hold its end or outlive it.

#include "e2e_support.h"
#include "own_x_server.h"

#include <X11/Xutil.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace zr_e2e {
namespace {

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
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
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
    const bool menuShown = buttonShown(x.display, game, width, height, exitButton, quitLimit);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
    screens.take("menu");
    ASSERT_TRUE(menuShown) << "no main menu " << took.count() << " ms after the close\n" << game.errorText();
    std::cout << "window closed during the nested loading scene: main menu after " << took.count() << " ms\n";
    ASSERT_TRUE(clickButton(x.display, game, width, height, exitButton)) << "no exit button";
    EXPECT_EQ(game.waitFor(eventLimit), 0) << game.errorText();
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
    if (!reachMainMenu(x.display, game, width, height)) {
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
    if (!reachMainMenu(x.display, game, width, height)) {
        return;
    }
    ASSERT_TRUE(reads.start());
    ASSERT_TRUE(clickButton(x.display, game, width, height, mapsButton)) << "no maps button";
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
    const int packs = 10'000;
    for (const std::string phase : {"built", "shown", "left"}) {
        SCOPED_TRACE(phase);
        fs::remove_all(scratch);
        ScreenRecord screens(x.display, scratch / "screens", "long_pack_page_" + phase);
        PackProgressReads reads(scratch / "home");
        long readBefore = 0;
        GameProcess game(gameFolderWith(scratch, {{"xml/maps/mappacks.xml", packListOf(packs)}}), scratch / "home");
        if (!reachMainMenu(x.display, game, width, height)) {
            return;
        }
        ASSERT_TRUE(reads.start());
        ASSERT_TRUE(clickButton(x.display, game, width, height, mapsButton)) << "no maps button";
        if (phase == "built") {
            // The click's step reads the packs, then builds their page; the
            // signal comes while it reads.
            ASSERT_TRUE(reads.waitForARead(game)) << "the packs are not read\n" << game.errorText();
            holdStill(game);
            readBefore = reads.count();
        } else {
            const auto clicked = Clock::now();
            const auto workBefore = game.processorTime();
            const bool shown = buttonShown(x.display, game, width, height, listBackButton, pageLimit);
            screens.take("pack_page");
            ASSERT_TRUE(shown) << "no pack page\n" << game.errorText();
            std::cout << "pack page of " << packs << " packs shown "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count()
                      << " ms after the click, " << (game.processorTime() - workBefore).count()
                      << " ms of processor time\n";
            if (phase == "left") {
                ASSERT_TRUE(clickButton(x.display, game, width, height, listBackButton)) << "no back button";
                // The click is held while the page slides out; then the page goes.
                ASSERT_TRUE(waitUntil(game, eventLimit, [&] { return buttonLook(x.display, width, height, listBackButton) == Look::none; }));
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
// error; the game killed outright leaves no box on the screen. Whether or not
// zenity is installed: SDL shows a box that failed again through it, so a
// stand-in that waits as a box does would hold the game after a close from
// outside that counted as a failure.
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
    std::vector<std::pair<std::pair<Close, const char*>, bool>> rows;
    for (const bool zenity : {false, true}) {
        for (const auto& close : closes) {
            rows.emplace_back(close, zenity);
        }
    }
    for (const auto& [closing, zenity] : rows) {
        const auto& [close, name] = closing;
        const std::string row = std::string(name) + (zenity ? "_zenity" : "");
        SCOPED_TRACE(row);
        fs::remove_all(scratch);
        // The game's PATH: a folder with no zenity, or one whose zenity waits for ever.
        const fs::path programs = scratch / "programs";
        fs::create_directories(programs);
        if (zenity) {
            std::ofstream(programs / "zenity") << "#!/bin/sh\nexec /bin/sleep 600\n";
            fs::permissions(programs / "zenity", fs::perms::owner_all);
        }
        Environment environment = dialogAllowed;
        environment.emplace_back("PATH", programs.string());
        ScreenRecord screens(x.display, scratch / "screens", "fatal_box_" + row);
        GameProcess game(gameFolderWith(scratch, {{"icon_a_512.png", "not a picture"}}), scratch / "home", {},
                         environment);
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
        const bool gone = boxGone(x.display, box, close == Close::gameKilled ? 2s : 10s, row);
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

// Where the log-out finds the game.
enum class Place { menu, level, levelEnd };

// The first map's recorded input.
ScriptPlayer firstMapScript() {
    return ScriptPlayer(fs::path(ZR_TEST_FIXTURE_DIR) / "level_inputs" / "LP1" / "0001.txt");
}

// Brings the game to the place: the main menu; the first map, started with
// Start; or that map won by its recorded input (the game started with the
// script's environment), when the level-end screen has saved its record.
bool reachPlace(::Display* display, GameProcess& game, Place place, const fs::path& home) {
    int width = 0;
    int height = 0;
    const bool atMenu = reachMainMenu(display, game, width, height);
    if (!atMenu || place == Place::menu) {
        return atMenu;
    }
    const bool clicked = clickButton(display, game, width, height, startButton);
    EXPECT_TRUE(clicked) << "no start button\n" << game.errorText();
    if (place == Place::level || !clicked) {
        const bool started = clicked && buttonShown(display, game, width, height, hudPauseButton, eventLimit);
        EXPECT_TRUE(started) << "no level started\n" << game.errorText();
        return started;
    }
    ScriptPlayer script = firstMapScript();
    const fs::path record = home / "Zandrelo" / "xml" / "persistence" / "maps" / "LP1" / "0001.xml";
    const bool won = playScript(display, game, script, 180s, [&] {
        return fileText(record).find("completed=\"1\"") != std::string::npos;
    });
    EXPECT_TRUE(won) << "the first map not won\n" << script.log() << game.errorText();
    return won;
}

// SIGTERM at the main menu, in a level or at its level-end screen, then the X
// server killed at moments spread over the shut-down, as a desktop's log-out
// does: the game ends as asked, with status 0 and its files whole, wherever
// the server went in the shut-down. The faults are a game that waits for the
// lost server for ever (SDL waits for the window's unmap as it takes the
// window down) or spins on the dead connection, and one that takes the loss
// for a failure. On this machine it ends within a second of the kill (the
// figures are printed): the game's own processor time after the kill, which
// other processes hardly stretch, is held to 2 s, which a spinning game
// passes, and the clock to a minute, for one that waits without working.
TEST_F(ZandreloE2e, ASigtermAtTheMenuInALevelOrAtItsEndThenTheXServerKilledEndsTheGameWithItsFilesWhole) {
    struct Row {
        Place place;
        const char* name;
        std::vector<int> moments;
    };
    const Row rows[] = {
        {Place::menu, "the menu", {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
        {Place::level, "a level", {0, 50, 100, 150, 200}},
        {Place::levelEnd, "the level-end screen", {0, 100, 200}},
    };
    // Each row ends in its own call when it fails, so the rows after it still run.
    const auto killAt = [&](const Row& row, int moment) {
        const std::string where =
            std::string(row.name) + ", killed " + std::to_string(moment) + " ms after the SIGTERM";
        SCOPED_TRACE(where);
        OwnXServer server;
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
        const fs::path home = scratch / (std::to_string(static_cast<int>(row.place)) + "_" + std::to_string(moment));
        Environment environment{{"DISPLAY", server.name}};
        if (row.place == Place::levelEnd) {
            environment.push_back(firstMapScript().environment().front());
        }
        GameProcess game(PROJECT_DIR, home, {}, environment);
        {
            // Closed before the server goes: Xlib would end the test itself.
            XConnection x;
            ASSERT_NE(x.display, nullptr) << server.name;
            if (!reachPlace(x.display, game, row.place, home)) {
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
        std::cout << "X server killed at " << where << ": ended with " << status << " after " << took.count()
                  << " ms, " << work.count() << " ms of processor time\n";
        ASSERT_NE(status, -1) << "still running " << took.count() << " ms after the server went, after "
                              << work.count() << " ms of work\n" << said;
        EXPECT_LE(work, 2s) << said;
        EXPECT_EQ(status, 0) << said;
        expectNoneSaid(said, {"XIO:", "X connection to", "X Error", "Assertion", "Sanitizer", "runtime error"});
        EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml")) << said;
        EXPECT_EQ(brokenXmlFiles(home / "Zandrelo"), "");
    };
    for (const Row& row : rows) {
        for (const int moment : row.moments) {
            killAt(row, moment);
        }
    }
}

} // namespace
} // namespace zr_e2e
