#pragma once

// What the end-to-end tests share: the game executable started as a player
// starts it, on the X display the tests run under, and the ways to look at its
// window, to drive it with the display's pointer and keyboard, and to wait for
// it on a busy machine.

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <X11/Xlib.h>

#include <sys/types.h>

#include <csignal>

#include <array>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zr_e2e {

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
std::string limitText(WorkLimit limit);

// A connection to the display named by DISPLAY, with X errors ignored: a window
// that closes between listing and asking is skipped, not fatal (Xlib's default
// handler would end the test and orphan the game).
struct XConnection {
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
    ::Display* display;
};

// The largest shown top-level window (the game's; a GL window's picture is
// not part of the root window's) and its size; the root window when none is shown.
Window gameWindow(::Display* display, int& width, int& height);

// The game's window's picture and its size; null when no window is shown.
XImage* windowImage(::Display* display, int& width, int& height);

// The game's canvas (the largest 16:9 rectangle centred in its window)
// shrunk; width and height are the window's size.
Picture screenshot(::Display* display, int& width, int& height);

// Mean absolute difference per channel, 0 to 255.
double difference(const Picture& a, const Picture& b);
double brightness(const Picture& picture);

// The reference picture of the main menu (tests/fixtures/e2e), empty when there is none.
Picture readReference();

// How far a screenshot is from the reference picture of the main menu: as far as
// can be without a reference. Closer than menuLikeness, it shows the menu.
double fromMainMenu(const Picture& shot, const Picture& reference);
constexpr double menuLikeness = 12.0;

// Environment variables set for the game on top of those every run gets; an
// empty value unsets the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

// The game started in folder with the per-user folder below home, its
// standard output and error going to a file (in home unless named).
class GameProcess {
public:
    GameProcess(const fs::path& folder, const fs::path& home, const fs::path& output = {},
                const Environment& environment = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit status once the process ended within the time, else -1. Looks at least once,
    // so that running() sees an ended process.
    int waitFor(std::chrono::milliseconds limit);
    // The exit status once the process ended within the limit, else -1.
    int waitFor(WorkLimit limit);
    bool running() { return waitFor(0ms) == -1; }
    void signal(int number);
    pid_t id() const { return pid; }
    // The processor time the game has used so far, all its threads; once it
    // has ended, all it used.
    std::chrono::milliseconds processorTime();
    std::string errorText() const;

private:
    fs::path errorFile;
    pid_t pid = -1;
    bool exited = false;
    int exitStatus = -1;
    std::chrono::milliseconds usedAtExit{0};
};

// How many times the game has printed the text so far.
int timesSaid(const GameProcess& game, const std::string& text);

// The lines of a run's output that hold an assertion report or an absolute path
// (a word starting with '/'), which a normal run never prints.
std::string alarmingLines(const std::string& output);

// Expects the game's output to hold none of the texts.
void expectNoneSaid(const std::string& said, std::initializer_list<const char*> texts);

// Runs xdotool with the arguments, its output dropped.
void xdotool(const std::string& arguments);

// A point of the UI's 1280 by 720 canvas, which is scaled to the window's
// height and centred, in window pixels.
struct WindowPoint {
    int x;
    int y;
};
WindowPoint onWindow(int width, int height, double x, double y);

void movePointer(WindowPoint point);

// The looks of a menu button's fill (the data scripts' button colours), as the
// style sheet picks them: plain, under the pointer or focused, held down.
enum class Look { none, plain, hovered, pressed };

// Mean colour of a 5 by 5 pixel patch of the game's window.
std::array<double, 3> patchColour(::Display* display, WindowPoint point);

// A button of the shown page, known by its canvas centre and the distance from
// it to two spots of its fill left and right of its text.
struct Button {
    double x;
    double y;
    double fillOffset = 120;
};

// The look of the button when both its spots show the same one, else none.
Look buttonLook(::Display* display, int width, int height, const Button& button);

// Buttons on the 1280 by 720 canvas: the main page's "Start", "Maps" and "Exit"
// (the first, second and last of its column); the first entry of the pack list
// and of a map list, and their "Back"; the level's HUD pause button, the pause
// menu's "Exit" and the level-end screen's "Next".
constexpr Button startButton{640, 222};
constexpr Button mapsButton{640, 282};
constexpr Button exitButton{640, 522};
constexpr Button firstListEntry{560, 145, 200};
constexpr Button listBackButton{640, 648};
constexpr Button hudPauseButton{56, 56, 16};
constexpr Button pauseExitButton{640, 440};
constexpr Button nextButton{280, 232};

// Whether a wait's limit has passed: one on the clock, or one on the game's work too.
class Deadline {
public:
    Deadline(GameProcess& game, std::chrono::milliseconds limit);
    Deadline(GameProcess& game, WorkLimit limit);
    bool passed() const;

private:
    GameProcess& game;
    Clock::time_point clockEnd;
    std::optional<std::chrono::milliseconds> workEnd;
};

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
bool clickButton(::Display* display, GameProcess& game, int width, int height, const Button& button);

// Waits until the shown picture differs from before: the next page is drawn.
bool pictureChanged(::Display* display, GameProcess& game, const Picture& before);

// Clicks the button once it shows, and waits for the page it leads to to be drawn.
bool hop(::Display* display, GameProcess& game, int& width, int& height, const Button& button);

// What ends the wait for the intro. The clip plays on the clock and its player
// drops late pictures, so a game starved through the whole clip may draw none of
// them: a wait that only needs the game past its start also takes the main menu.
enum class IntroWait { shown, shownOrPassed };

// Waits for the intro: a picture that is neither black nor the menu.
void waitForIntro(::Display* display, GameProcess& game, Picture& shot, int& width, int& height,
                  IntroWait wait = IntroWait::shown);

// Waits for the main menu drawn over its background, pressing Escape meanwhile
// when skipping. ZR_E2E_WRITE_REFERENCE=1 writes the picture after 40 s as the
// new reference. Leaves the last picture in shot.
void waitForMainMenu(::Display* display, GameProcess& game, Picture& shot, int& width, int& height, bool skipping);

// The fatal failures the running test has recorded so far. A step of a table
// judges itself by those it adds: HasFatalFailure() stays true for the rest of
// the test once any row failed, and would end every later row unchecked.
int fatalFailures();

// From the game's start to its main menu: waits for the intro (or the menu after
// it), skips it with Escape and waits for the menu; afterwards width and height
// are its window's. False, with the failure recorded, when there is no display
// or no menu came this time, whatever failed before in the test.
bool reachMainMenu(::Display* display, GameProcess& game, int& width, int& height);

// What the window's close button sends: the window manager's delete request.
void closeGameWindow(::Display* display);

// Whether the game's window is shown and has its icon, which the start-up sets
// once the window and its GL set-up are made.
bool windowHasIcon(::Display* display, bool& shown);

// Waits until the game's window has its icon; false if the game ended first.
bool waitForWindowWithIcon(::Display* display, GameProcess& game);

// The file's contents; empty when it cannot be read.
std::string fileText(const fs::path& file);

// A data folder that links every file of the shipped one but the files named
// by their paths below it ("xml/persistence/config.xml"), which it holds with
// the contents given, or leaves out for no contents.
using ChangedFiles = std::map<std::string, std::optional<std::string>>;
void mirrorDataFolder(const fs::path& copy, const ChangedFiles& changed, const fs::path& below = {});

// A game folder in scratch whose data folder is such a mirror.
fs::path gameFolderWith(const fs::path& scratch, const ChangedFiles& changed);

// A game whose first map's file is cut short, so that the game refuses it
// with `refusedMapTold`.
extern const std::string refusedMapTold;
fs::path gameFolderWithARefusedMap(const fs::path& scratch);

// The error dialog allowed, as every player has it (the tests' runs turn it off).
extern const Environment dialogAllowed;

// What a player saved before: valid files, so none is set aside as unreadable.
void writeOldProgress(const fs::path& persistence);

// The files below a folder that are not well-formed XML, one a line.
std::string brokenXmlFiles(const fs::path& folder);

// The live processes whose /proc/<pid>/stat field (4: the parent, 5: the
// process group) is the number given, by name. Zombies are left out unless
// asked for: where the init process does not reap, an ended orphan stays one.
std::map<pid_t, std::string> processesWith(int field, pid_t number, bool zombiesToo = false);

// The message-box process the game started, or 0.
pid_t messageBoxOf(GameProcess& game);

// Pictures of each screen of a run, kept in the build folder only when the
// test failed.
class ScreenRecord {
public:
    ScreenRecord(::Display* display, fs::path scratch, std::string name);
    ~ScreenRecord();
    ScreenRecord(const ScreenRecord&) = delete;
    ScreenRecord& operator=(const ScreenRecord&) = delete;
    void take(const std::string& screen);

private:
    ::Display* display;
    fs::path folder;
    fs::path kept;
    int count = 0;
};

// A recorded level input played on the keyboard of the display at the level's
// own steps, which a busy machine moves away from the clock: the game, started
// with environment(), stops itself before it reads the input of each step of
// the script in its first level; the keys of that step's actions then go out
// together, in the script's order, and the game goes on. Jump and bark are taps
// (pressed and released at once), which the game keeps for its next step, as
// the script's press for one step. The level's first step reads the input from
// before the level, so actions of step 0 reach it in step 1.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const fs::path& file);
    ~ScriptPlayer();
    ScriptPlayer(const ScriptPlayer&) = delete;
    ScriptPlayer& operator=(const ScriptPlayer&) = delete;

    bool empty() const { return actions.empty(); }
    // What the game is started with to stop at the script's steps.
    Environment environment() const;
    // Plays the actions of the step the game has stopped at, if it has, on the display.
    void poll(::Display* display, GameProcess& game);
    // Each step played, with its keys and when on the clock from the first.
    std::string log() const { return played.str(); }

private:
    struct Action {
        long step;
        std::string action;
    };
    std::vector<Action> actions;
    std::size_t next = 0;
    std::optional<Clock::time_point> first;
    std::ostringstream played;
};

// Plays the script until done() holds (asked ten times a second), the game
// ends or the time runs out; false if done() never held. The game is looked at
// every two milliseconds, so a stop at a step of the script is short.
template <typename Done>
bool playScript(::Display* display, GameProcess& game, ScriptPlayer& script, std::chrono::milliseconds limit,
                Done done) {
    const auto end = Clock::now() + limit;
    auto look = Clock::now();
    while (Clock::now() < end && game.running()) {
        script.poll(display, game);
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

// What a quit cost: the exit status (-1 if the game still ran past quitLimit),
// the time on the clock from the request to the end, and the game's own
// processor time in it, all its threads.
struct QuitCost {
    int status;
    std::chrono::milliseconds took;
    std::chrono::milliseconds work;
};

// The state letter of the process in /proc/<pid>/stat ('T' stopped, 'Z' a zombie); 0 once it is gone.
char processState(pid_t pid);

// Stops the game, and waits until every thread of it has stopped.
void holdStill(GameProcess& game);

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

void expectQuitTaken(const QuitCost& cost, const std::string& what, std::chrono::milliseconds workLimit);

// Sends SIGTERM and expects the game to end with status 0 promptly, with at
// most the given processor time of its own. The default leaves room for the
// sanitizer build on two cores shared with a stress, where a shut-down costs up
// to three quarters of a second; one that never comes runs on a minute.
void expectSigtermEndsTheGamePromptly(GameProcess& game, const std::string& state,
                                      std::chrono::milliseconds workLimit = 3s);

// Each test in a scratch folder of its own, removed afterwards.
class ZandreloE2e : public ::testing::Test {
protected:
    ZandreloE2e();
    ~ZandreloE2e() override;

    fs::path scratch;
};

// Runs that go through the main menu on the display.
class ZandreloMenuE2e : public ZandreloE2e {
protected:
    // From the start to the first pack's map list, through "Maps" and the pack
    // list's first entry.
    void reachMapList(GameProcess& game);

    XConnection x;
    int width = 0;
    int height = 0;
};

} // namespace zr_e2e
