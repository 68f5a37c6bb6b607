// Figures, not a test: how long the game takes to end after a SIGTERM or the
// window manager's close that comes 5 s into another program's flood without
// a pause, and its own processor time in it. Each run starts the game on the
// display, skips the intro, floods it at the menu (with resizes of its window
// to a 32767-pixel square and back, or with changes of a root window's
// property), asks for the quit and waits for the end (two minutes at most),
// then checks the exit status and the configuration file. Run by
// scripts/flood-quit-figures.sh, which gives it a display and the load.
//   zandrelo_flood_quit_figures [runs] [resizes|root-properties]

#include "other_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The two ways a run ends the game: a signal to its process, or a client message to its window.
// main goes through every run of the first before it starts the second.
enum class Quit { sigterm, close };
enum class Flood { resizes, rootProperties };

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// All the process's threads, those ended included.
double processorSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name itself may hold a closing bracket, so the last one in the text ends it. No bracket
    // means that the file could not be read, and the time counts as 0.
    if (text.rfind(')') == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(text.rfind(')') + 2)); // after the name, which may hold blanks
    std::string field;
    long ticks = 0;
    // The text left starts at field 3, the state, so i is the field's own number in the stat file.
    // Fields 14 and 15 count clock ticks: with 100 ticks a second, 180 and 70 add up to 250, which
    // makes 2.5 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        ticks += i >= 14 ? std::stol(field) : 0; // user and system time
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Every thread stopped, so that no work of the game's own between the reading
// of its time and the quit counts as the quit's.
void holdStill(pid_t pid) {
    // kill returns before the threads have stopped, hence the look at each thread below. After ten
    // seconds without success the function returns all the same, and the caller is not told.
    kill(pid, SIGSTOP);
    for (const auto end = Clock::now() + 10s; Clock::now() < end;) {
        bool allStopped = true;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
            std::ifstream file(task.path() / "stat");
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto closing = text.rfind(')');
            // The state letter stands two characters after the bracket: T and t are stopped, Z and
            // X have ended. A thread whose file cannot be read counts as not stopped, so the
            // folder is gone through again a millisecond later.
            allStopped = allStopped && closing != std::string::npos && closing + 2 < text.size() &&
                         std::string("TtZX").find(text[closing + 2]) != std::string::npos;
        }
        if (allStopped) {
            return;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// Returns the child's pid at once, while the child is still on its way to the game. The caller has
// to wait for that pid, or the ended game stays a zombie.
pid_t startGame(const fs::path& home) {
    fs::create_directories(home);
    const pid_t pid = fork();
    if (pid == 0) {
        // Each step that can fail before the game runs has an exit status of its own, 90 to 92.
        // _exit leaves without flushing the output buffers copied from the parent.
        if (chdir(PROJECT_DIR) != 0) {
            _exit(90);
        }
        if (std::freopen((home / "stderr.txt").c_str(), "w", stderr) == nullptr) {
            _exit(92);
        }
        // Both streams share one open file and so one position in it: neither overwrites the
        // other's lines.
        dup2(fileno(stderr), STDOUT_FILENO);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("ZANDRELO_NO_DIALOG", "1", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Comes back only when the game could not be started, so the line after it needs no
        // condition.
        execl(ZANDRELO_EXECUTABLE, ZANDRELO_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(91);
    }
    return pid;
}

// The mapped top-level window whose _NET_WM_PID names the game, or 0.
Window windowOf(Display* display, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Lists only the direct children of the root window; windows deeper in the tree are not looked
    // at.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    for (unsigned i = 0; i < count && found == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* value = nullptr;
        XWindowAttributes attributes{};
        // A window may close between the listing and these calls. They then report failure, as
        // main's error handler ignores the error, and the window is passed over. Xlib hands out
        // 32-bit property items as longs, whatever a long's size, hence the cast.
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &left, &value) == Success &&
            value != nullptr && items == 1 && format == 32 &&
            *reinterpret_cast<unsigned long*>(value) == static_cast<unsigned long>(pid)) {
            found = children[i];
        }
        if (value != nullptr) {
            XFree(value);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// What one run measured. The status stays -1 for a game that had to be killed, the largest sizes
// are filled only by the resize flood, and rounds counts pairs of resizes or thousands of property
// changes, by the flood's kind.
struct Figure {
    bool ended = false;
    int status = -1;
    double took = 0;
    double work = 0;
    bool filesWritten = false;
    long rounds = 0;
    int largestWidth = 0;
    int largestHeight = 0;
};

// The intro is skipped as a player skips it, and the menu given time to come.
constexpr auto atTheMenu = 8s;
constexpr auto intoTheFlood = 5s;
constexpr auto endLimit = 120s;

// False only when no window came. A game that outlasts endLimit still gives true, with ended left
// false, and main counts it as failed.
bool runOnce(Display* display, Flood kind, Quit quit, const fs::path& home, Figure& figure) {
    const pid_t pid = startGame(home);
    Window window = 0;
    for (const auto end = Clock::now() + 60s; window == 0 && Clock::now() < end;) {
        std::this_thread::sleep_for(50ms);
        window = windowOf(display, pid);
    }
    if (window == 0) {
        std::fprintf(stderr, "no game window within a minute\n");
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    for (const auto end = Clock::now() + atTheMenu; Clock::now() < end;) {
        if (std::system("xdotool key Escape > /dev/null 2>&1") != 0) {
            std::fprintf(stderr, "xdotool failed\n");
        }
        std::this_thread::sleep_for(500ms);
    }
    {
        // The block ends the flood: leaving it destroys the one that was made, which stops and
        // joins its thread. Until then the flood runs on through the quit and the whole wait. The
        // floods can be neither copied nor moved, so emplace builds them in place.
        std::optional<ResizeFlood> resizes;
        std::optional<RootPropertyFlood> properties;
        if (kind == Flood::resizes) {
            resizes.emplace(window);
        } else {
            properties.emplace();
        }
        std::this_thread::sleep_for(intoTheFlood);
        // The order matters: stop, read the time, ask, let go on. A SIGTERM sent to a stopped
        // process stays pending until SIGCONT, so the clock starts before the game can act on the
        // request.
        holdStill(pid);
        const double workBefore = processorSeconds(pid);
        const auto asked = Clock::now();
        if (quit == Quit::sigterm) {
            kill(pid, SIGTERM);
        } else {
            sendWindowClose(display, window);
        }
        kill(pid, SIGCONT);
        rusage usage{};
        int status = 0;
        while (Clock::now() - asked < endLimit) {
            // wait4 reaps the game and fills usage in one call. Once it is reaped, its /proc entry
            // is gone and processorSeconds could no longer tell its time.
            if (wait4(pid, &status, WNOHANG, &usage) == pid) {
                figure.ended = true;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        figure.took = seconds(Clock::now() - asked);
        if (!figure.ended) {
            figure.work = processorSeconds(pid) - workBefore;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        } else {
            const auto time = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
            // usage covers the game's whole life, so what it had used before the quit is taken
            // off: 6.5 s user and 1 s system, less 7 s before, leave 0.5 s.
            figure.work = time(usage.ru_utime) + time(usage.ru_stime) - workBefore;
            // A game ended by a signal gets the shell's kind of status: 139 for signal 11, a
            // segmentation fault.
            figure.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (resizes) {
            figure.rounds = resizes->rounds;
            figure.largestWidth = resizes->largestWidth;
            figure.largestHeight = resizes->largestHeight;
        } else {
            figure.rounds = properties->rounds;
        }
    }
    const fs::path persistence = home / "Zandrelo" / "xml" / "persistence";
    // Each run has a new home folder, so a file found here was written in this run.
    figure.filesWritten = fs::exists(persistence / "config.xml");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A count that is not a number reads as 0 and is raised to 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Flood kind = argc > 2 && std::string(argv[2]) == "root-properties" ? Flood::rootProperties : Flood::resizes;
    Display* display = XOpenDisplay(nullptr);
    // The flood's requests about a window that is gone fail.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (display == nullptr) {
        std::fprintf(stderr, "needs an X display\n");
        return 2;
    }
    // mkdtemp writes the folder's real name over the X's, so this has to be an array that can be
    // changed.
    char pattern[] = "/tmp/flood-quit-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 2;
    }
    const fs::path scratch = pattern;
    int failures = 0;
    for (const Quit quit : {Quit::sigterm, Quit::close}) {
        const char* name = quit == Quit::sigterm ? "SIGTERM" : "window close";
        std::vector<double> took;
        std::vector<double> work;
        for (int run = 1; run <= runs; ++run) {
            Figure figure;
            const fs::path home = scratch / (std::string(quit == Quit::sigterm ? "term" : "close") + std::to_string(run));
            if (!runOnce(display, kind, quit, home, figure)) {
                ++failures;
                continue;
            }
            std::printf("%s %d: %s after %.2f s, %.2f s of processor time, status %d, files %s, ", name, run,
                        figure.ended ? "ended" : "still running", figure.took, figure.work, figure.status,
                        figure.filesWritten ? "written" : "MISSING");
            if (kind == Flood::resizes) {
                std::printf("%ld rounds of resizes, the window at most %dx%d\n", figure.rounds, figure.largestWidth,
                            figure.largestHeight);
            } else {
                std::printf("%ld thousand root property changes\n", figure.rounds);
            }
            std::fflush(stdout);
            if (!figure.ended || figure.status != 0 || !figure.filesWritten) {
                ++failures;
            }
            // Failed runs that got this far count in the ranges too: a game killed at the limit
            // adds about 120 s.
            took.push_back(figure.took);
            work.push_back(figure.work);
        }
        // A range needs at least one run; without any, min_element would give the end iterator,
        // which must not be read.
        if (!took.empty()) {
            std::printf("%s: %.2f-%.2f s on the clock, %.2f-%.2f s of processor time (%zu runs)\n", name,
                        *std::min_element(took.begin(), took.end()), *std::max_element(took.begin(), took.end()),
                        *std::min_element(work.begin(), work.end()), *std::max_element(work.begin(), work.end()),
                        took.size());
        }
    }
    XCloseDisplay(display);
    if (failures != 0) {
        std::printf("%d runs failed; their per-user files and standard error are in %s\n", failures,
                    scratch.c_str());
        return 1;
    }
    fs::remove_all(scratch);
    return 0;
}
