// The game executable as a player meets it, on the X display the tests run
// under: start, intro skipped with Escape, main menu, exit button.

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The root window shrunk to a small grid of averaged RGB cells.
constexpr int gridWidth = 48;
constexpr int gridHeight = 27;
using Picture = std::vector<unsigned char>; // gridWidth * gridHeight * 3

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
// not part of the root window's), shrunk; width and height are its size.
Picture screenshot(::Display* display, int& width, int& height) {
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
    XImage* image = width > 0 ? XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), AllPlanes, ZPixmap)
                              : nullptr;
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

// The game started in folder with the per-user folder below home, its
// standard error going to a file.
class GameProcess {
public:
    GameProcess(const fs::path& folder, const fs::path& home) : errorFile(home / "stderr.txt") {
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

    // The exit status once the process ended within the time, else -1.
    int waitFor(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    bool running() { return waitFor(0ms) == -1 && !exited; }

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
};

void xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    (void)std::system(command.c_str());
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

TEST_F(ZandreloE2e, IntroSkippedMenuDrawnExitButtonEndsWithStatusZeroAndSavesTheConfiguration) {
    XConnection x;
    ASSERT_NE(x.display, nullptr) << "needs an X display (run under xvfb-run)";
    const fs::path home = scratch / "home";
    GameProcess game(PROJECT_DIR, home);

    // First the intro plays: a picture that is neither black nor the menu.
    const Picture reference = readReference();
    const bool writing = std::getenv("ZR_E2E_WRITE_REFERENCE") != nullptr;
    Picture shot;
    int width = 0;
    int height = 0;
    bool introShown = false;
    const auto start = Clock::now();
    while (Clock::now() < start + 60s && game.running() && !introShown) {
        std::this_thread::sleep_for(100ms);
        shot = screenshot(x.display, width, height);
        introShown = brightness(shot) > 20.0 && (reference.empty() || difference(shot, reference) > 30.0);
    }
    ASSERT_TRUE(introShown) << game.errorText();

    // Escape skips it; then the main menu is drawn over its background.
    // ZR_E2E_WRITE_REFERENCE=1 writes the picture after 40 s as the new reference.
    bool menuShown = false;
    const auto skipped = Clock::now();
    while (Clock::now() < skipped + 60s && game.running()) {
        xdotool("key Escape");
        std::this_thread::sleep_for(500ms);
        shot = screenshot(x.display, width, height);
        if (writing && Clock::now() > skipped + 40s) {
            writeReference(shot);
            menuShown = true;
            break;
        }
        if (!writing && !reference.empty() && difference(shot, reference) < 12.0) {
            menuShown = true;
            break;
        }
    }
    ASSERT_TRUE(menuShown) << "no main menu; picture differs from the reference by "
                           << (reference.empty() ? -1.0 : difference(shot, reference)) << ", brightness "
                           << brightness(shot) << "\n"
                           << game.errorText();
    EXPECT_GT(brightness(shot), 20.0) << "the menu is drawn, not black";

    // The exit button, the last of the five buttons of the main page's column
    // (laid out on the 1280 by 720 canvas, scaled to the screen's height).
    const double unit = height / 720.0;
    const int left = static_cast<int>((width - 1280 * unit) / 2);
    const int exitX = left + static_cast<int>(640 * unit);
    const int exitY = static_cast<int>(522 * unit);
    xdotool("mousemove " + std::to_string(exitX) + " " + std::to_string(exitY));
    std::this_thread::sleep_for(300ms);
    // Held over a few steps, as a hand holds it.
    xdotool("mousedown 1");
    std::this_thread::sleep_for(200ms);
    xdotool("mouseup 1");
    EXPECT_EQ(game.waitFor(10s), 0) << game.errorText();
    EXPECT_TRUE(fs::exists(home / "Zandrelo" / "xml" / "persistence" / "config.xml"));
}

TEST_F(ZandreloE2e, MissingResourceListPrintsTheErrorAndExitsWithStatusZero) {
    // A data folder with everything but the resource list.
    const fs::path data = scratch / "game" / "data";
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(fs::path(PROJECT_DIR) / "data")) {
        if (entry.path().filename() != "resources.xml") {
            fs::create_symlink(entry.path(), data / entry.path().filename());
        }
    }
    GameProcess game(scratch / "game", scratch / "home");
    EXPECT_EQ(game.waitFor(60s), 0);
    EXPECT_NE(game.errorText().find("resources.xml"), std::string::npos) << game.errorText();
}

} // namespace
