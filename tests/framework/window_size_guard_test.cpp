#include "own_x_server.h"
#include "window_size_guard.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

using Size = std::pair<int, int>;

// A window of SDL's, and a connection of another program's that sizes it and
// reads its size.
class WindowSizeGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("guarded", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
            << "needs an X display (run under xvfb-run): " << SDL_GetError() << ", driver "
            << SDL_GetCurrentVideoDriver();
        xWindow = static_cast<std::uint32_t>(info.info.x11.window);
        other = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(other), 0);
    }
    void TearDown() override {
        if (other != nullptr) {
            xcb_disconnect(other);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void resize(Size size) {
        const std::uint32_t values[] = {static_cast<std::uint32_t>(size.first),
                                        static_cast<std::uint32_t>(size.second)};
        xcb_configure_window(other, xWindow, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        xcb_flush(other);
    }
    Size sizeOf(xcb_window_t of) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(other, xcb_get_geometry(other, of), nullptr), &std::free);
        return geometry != nullptr ? Size{geometry->width, geometry->height} : Size{0, 0};
    }
    Size sizeNow() { return sizeOf(xWindow); }
    Size screenNow() { return sizeOf(xcb_setup_roots_iterator(xcb_get_setup(other)).data->root); }
    // A granted resize shows in a few milliseconds; one never granted, never.
    bool reaches(Size size) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sizeNow() != size) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    SDL_Window* window = nullptr;
    std::uint32_t xWindow = 0;
    xcb_connection_t* other = nullptr;
};

// The guard's own round trips on its connection (setting the largest viewport)
// read a resize asked meanwhile along with their answer; it is granted all the
// same, while no other event follows it. Each round asks for a new size and
// makes round trips while it comes, and the size must be given.
TEST_F(WindowSizeGuardTest, AResizeReadByTheGuardsRoundTripIsGrantedAtOnce) {
    vexl::detail::WindowSizeGuard guard(window);
    for (int round = 0; round < 200; ++round) {
        const Size asked{1000 + round % 2, 600};
        resize(asked);
        for (int trip = 0; trip < 20; ++trip) {
            guard.setLargestViewport({16384, 16384});
        }
        ASSERT_TRUE(reaches(asked)) << "round " << round << ": still " << sizeNow().first << "x"
                                    << sizeNow().second;
    }
}

// Each side of a size asked by another program is cut to the smaller of the
// X screen's (the root window's) and the GL's largest viewport; a size within
// both is granted as asked. Each row starts from a small size, so that only
// the grant of the size asked can give the size expected.
TEST_F(WindowSizeGuardTest, AResizeIsCutToTheScreenOrTheGlWhicheverIsSmaller) {
    const auto [width, height] = screenNow();
    ASSERT_GT(width, 2);
    ASSERT_GT(height, 2);
    constexpr int glSide = 16384;
    struct Row {
        const char* name;
        std::array<int, 2> largestViewport;
        Size asked;
        Size granted;
    };
    const Row rows[] = {
        {"far beyond both", {glSide, glSide}, {32767, 32767}, {width, height}},
        {"wider than the screen", {glSide, glSide}, {width + 1, 50}, {width, 50}},
        {"taller than the screen", {glSide, glSide}, {50, height + 1}, {50, height}},
        {"the screen's size", {glSide, glSide}, {width, height}, {width, height}},
        {"within the screen", {glSide, glSide}, {width - 1, height - 1}, {width - 1, height - 1}},
        {"a GL smaller than the screen", {width / 2, height / 2}, {32767, 32767}, {width / 2, height / 2}},
        {"a GL narrower, the screen shorter", {width / 2, glSide}, {32767, 32767}, {width / 2, height}},
    };
    vexl::detail::WindowSizeGuard guard(window);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        guard.setLargestViewport(row.largestViewport);
        resize({20, 10});
        ASSERT_TRUE(reaches({20, 10}));
        resize(row.asked);
        EXPECT_TRUE(reaches(row.granted)) << "still " << sizeNow().first << "x" << sizeNow().second;
    }
}

// The window on an X server of the test's own, whose screen it resizes as a
// desktop's display settings do (RandR).
class WindowSizeGuardScreenTest : public WindowSizeGuardTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.name.empty()) << "no X server of the test's own: " << server.failure;
        // SDL's display is opened at its first start only: an earlier test
        // of this process may hold another one.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            GTEST_SKIP() << "SDL's video already runs on another display: run this test alone (as ctest does)";
        }
        started = true;
        WindowSizeGuardTest::SetUp();
    }
    void TearDown() override {
        if (started) {
            WindowSizeGuardTest::TearDown();
        }
    }

    // The monitor is turned off first: the screen may not be smaller than
    // what a monitor shows.
    static void askScreenSize(Display* display, Size size) {
        const ::Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResources(display, root);
        ASSERT_NE(resources, nullptr);
        for (int crtc = 0; crtc < resources->ncrtc; ++crtc) {
            XRRSetCrtcConfig(display, resources, resources->crtcs[crtc], CurrentTime, 0, 0, None, RR_Rotate_0,
                             nullptr, 0);
        }
        XRRFreeScreenResources(resources);
        XRRSetScreenSize(display, root, size.first, size.second, size.first / 4, size.second / 4);
    }
    void sizeScreen(Size size) {
        Display* display = XOpenDisplay(server.name.c_str());
        ASSERT_NE(display, nullptr);
        askScreenSize(display, size);
        XSync(display, False);
        XCloseDisplay(display);
        ASSERT_EQ(screenNow(), size);
    }

    OwnXServer server; // DISPLAY names it before SetUp
    bool started = false;
};

// The bound is the screen as it is then: a screen made smaller than the
// window cuts the window at once and bounds the resizes after it, and one
// made larger again lets the window grow to it.
TEST_F(WindowSizeGuardScreenTest, TheBoundFollowsTheScreensSize) {
    ASSERT_EQ(screenNow(), (Size{1920, 1080}));
    vexl::detail::WindowSizeGuard guard(window);
    guard.setLargestViewport({16384, 16384});
    resize({1600, 900});
    ASSERT_TRUE(reaches({1600, 900}));

    sizeScreen({1280, 720});
    EXPECT_TRUE(reaches({1280, 720})) << "not cut to the smaller screen: " << sizeNow().first << "x"
                                      << sizeNow().second;
    resize({640, 360});
    ASSERT_TRUE(reaches({640, 360}));
    resize({1600, 900});
    EXPECT_TRUE(reaches({1280, 720})) << "still " << sizeNow().first << "x" << sizeNow().second;

    sizeScreen({1920, 1080});
    resize({1600, 900});
    EXPECT_TRUE(reaches({1600, 900})) << "still " << sizeNow().first << "x" << sizeNow().second;
}

// The guard behind on a flood of resizes, the screen made smaller after
// them: the resizes it has yet to grant are granted within the smaller screen,
// not the one they were asked under. To be behind, the guard is held in a
// round trip (the screen made a little smaller first) while the server is
// grabbed; meanwhile the resizes and the smaller screen's notice queue up.
// Before, each of the resizes was granted as asked, before the notice was read.
TEST_F(WindowSizeGuardScreenTest, ResizesTheGuardIsBehindOnAreGrantedWithinTheScreensNewestSize) {
    vexl::detail::WindowSizeGuard guard(window);
    guard.setLargestViewport({16384, 16384});
    ASSERT_EQ(sizeNow(), (Size{1280, 720}));
    Display* display = XOpenDisplay(server.name.c_str());
    ASSERT_NE(display, nullptr);
    XSelectInput(display, xWindow, StructureNotifyMask);
    XGrabServer(display);
    askScreenSize(display, {1600, 900});
    XSync(display, False);
    // Time for the guard to read that notice and wait for its round trip's answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    constexpr int resizes = 1000;
    for (int n = 0; n < resizes; ++n) {
        XResizeWindow(display, xWindow, n % 2 == 0 ? 1500 : 1400, n % 2 == 0 ? 850 : 800);
    }
    askScreenSize(display, {1000, 1000});
    XUngrabServer(display);
    XSync(display, False);
    EXPECT_TRUE(reaches({1000, 800})) << "still " << sizeNow().first << "x" << sizeNow().second;
    XSync(display, False);
    int beyond = 0;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == xWindow && event.xconfigure.width > 1000) {
            ++beyond;
        }
    }
    XCloseDisplay(display);
    EXPECT_LT(beyond, resizes / 2) << beyond << " of " << resizes << " resizes were granted beyond the screen";
}

// The server gives the resize redirect to one client. When another program
// holds it, the guard bounds nothing and says so in one line; when it holds it
// itself, it says nothing.
TEST_F(WindowSizeGuardTest, AGuardWithoutTheResizeRedirectSaysSoInOneLine) {
    for (const bool heldByAnother : {false, true}) {
        SCOPED_TRACE(heldByAnother ? "held by another program" : "free");
        xcb_connection_t* holder = xcb_connect(nullptr, nullptr);
        if (heldByAnother) {
            const std::uint32_t redirect = XCB_EVENT_MASK_RESIZE_REDIRECT;
            ASSERT_EQ(xcb_request_check(holder, xcb_change_window_attributes_checked(holder, xWindow,
                                                                                     XCB_CW_EVENT_MASK, &redirect)),
                      nullptr);
        }
        testing::internal::CaptureStderr();
        {
            vexl::detail::WindowSizeGuard guard(window);
            guard.setLargestViewport({16384, 16384});
        }
        const std::string said = testing::internal::GetCapturedStderr();
        xcb_disconnect(holder);
        EXPECT_EQ(said, heldByAnother ? "Another program holds the resize redirect of the window, so its size is "
                                        "not bounded: a size beyond what the GL can present may end the program.\n"
                                      : "");
    }
}

} // namespace
