#include "window_size_guard.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <SDL_syswm.h>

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
    Size sizeNow() {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb_get_geometry_reply(other, xcb_get_geometry(other, xWindow), nullptr), &std::free);
        return geometry != nullptr ? Size{geometry->width, geometry->height} : Size{0, 0};
    }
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
