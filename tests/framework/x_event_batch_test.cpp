#include "x_event_batch.h"

#include "vexl/input.h"
#include "vexl/loop.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <SDL_syswm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

std::uint32_t xWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(vexl::windowPointer->sdl->window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<std::uint32_t>(info.info.x11.window);
}

// Another program that resizes the window to a 32767-pixel square and back
// without a pause, each resize as soon as the server has taken the last, for
// at most a minute or until the window is gone. Told to, it reads the window's
// size after each round. Its own connection: xcb hands each error to the caller.
class ResizeFlood {
public:
    enum class Sizes { unread, read };
    ResizeFlood(std::uint32_t window, Sizes sizes) : window(window), sizes(sizes) {
        connection = xcb_connect(nullptr, nullptr);
        flood = std::thread([this] { run(); });
    }
    ~ResizeFlood() { stop(); }
    ResizeFlood(const ResizeFlood&) = delete;
    ResizeFlood& operator=(const ResizeFlood&) = delete;

    void stop() {
        stopping = true;
        if (flood.joinable()) {
            flood.join();
        }
        if (connection != nullptr) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }
    bool waitForRounds(long count) {
        const auto end = Clock::now() + 30s;
        while (rounds < count && !ended && Clock::now() < end) {
            std::this_thread::sleep_for(1ms);
        }
        return rounds >= count;
    }
    // A message as a window manager sends it when the window's close button is pressed.
    void close() {
        const auto atom = [this](const char* name) {
            const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                nullptr));
            return reply != nullptr ? reply->atom : XCB_ATOM_NONE;
        };
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        const std::lock_guard lock(sending);
        Reply<xcb_generic_error_t>(xcb_request_check(
            connection, xcb_send_event_checked(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                               reinterpret_cast<const char*>(&message))));
    }

    std::atomic<long> rounds{0};
    std::atomic<bool> ended{false}; // by its minute or by the window's end
    std::atomic<int> largestSide{0};

private:
    void run() {
        const auto end = Clock::now() + 60s;
        while (!stopping && Clock::now() < end && xcb_connection_has_error(connection) == 0) {
            bool gone = false;
            for (const std::uint32_t side : {32767u, 320u}) {
                const std::uint32_t size[] = {side, side * 9 / 16};
                const std::lock_guard lock(sending);
                const Reply<xcb_generic_error_t> refused(xcb_request_check(
                    connection, xcb_configure_window_checked(connection, window,
                                                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                                             size)));
                gone = gone || (refused != nullptr && refused->error_code == XCB_WINDOW);
                if (sizes == Sizes::read && side > 320u) {
                    const Reply<xcb_get_geometry_reply_t> geometry(
                        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
                    gone = gone || geometry == nullptr;
                    if (geometry != nullptr) {
                        largestSide = std::max({largestSide.load(), int{geometry->width}, int{geometry->height}});
                    }
                }
            }
            if (gone) {
                break;
            }
            ++rounds;
        }
        ended = true;
    }

    std::uint32_t window;
    Sizes sizes;
    xcb_connection_t* connection = nullptr;
    std::mutex sending;
    std::atomic<bool> stopping{false};
    std::thread flood;
};

class EventBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        vexl::showWindow("batches", 320, 180, false, {16, 9}, {16, 9});
        window = xWindow();
        ASSERT_NE(window, 0u) << "needs an X display (run under xvfb-run), not " << SDL_GetCurrentVideoDriver();
        vexl::updateInput();
    }
    void TearDown() override { vexl::destroyWindow(); }

    std::uint32_t window = 0;
};

// While another program resizes the window without a pause, each input update
// takes the events that had come when it began and ends: the X events SDL
// takes are no more than those Xlib held then, and those read meanwhile (SDL
// answers a configure notice with round trips, which read on) wait for the
// next update. Of a window's configure notices in a batch, SDL gets the last.
// Before, SDL took each notice and read on until the flood ended (it did not
// always end sooner here, and never in the game, which draws between its
// updates). The window manager's close, sent during the flood, ends the loop
// at the next update, as anywhere else.
TEST_F(EventBatchTest, DuringAFloodOfResizesEachUpdateTakesTheEventsThatHadComeAndTheCloseEndsTheLoop) {
    ResizeFlood flood(window, ResizeFlood::Sizes::unread);
    ASSERT_TRUE(flood.waitForRounds(200)) << "no flood";
    // At least 20 updates, and until some events came during one.
    int updates = 0;
    std::size_t taken = 0;
    std::size_t heldForTheNext = 0;
    std::size_t superseded = 0;
    for (; updates < 20 || (heldForTheNext == 0 && updates < 1000); ++updates) {
        vexl::updateInput();
        const vexl::detail::EventBatch batch = vexl::detail::lastEventBatch();
        ASSERT_LE(batch.taken, batch.queued) << "update " << updates;
        taken += batch.taken;
        heldForTheNext += batch.heldForTheNext;
        superseded += batch.superseded;
    }
    const long roundsBeforeTheClose = flood.rounds;
    EXPECT_FALSE(flood.ended) << "the updates waited for the flood's end";
    EXPECT_GT(taken, 0u);
    EXPECT_GT(heldForTheNext, 0u) << "nothing came during the updates";
    std::cout << updates << " updates during " << roundsBeforeTheClose << " rounds of resizes took " << taken
              << " X events; " << heldForTheNext << " came during them; " << superseded
              << " configure notices were superseded\n";

    flood.close();
    int updatesToTheClose = 0;
    while (vexl::running() && updatesToTheClose < 20) {
        vexl::updateInput();
        ++updatesToTheClose;
    }
    EXPECT_FALSE(vexl::running()) << "the close not taken in 20 updates";
    EXPECT_FALSE(flood.ended) << "the close waited for the flood's end";
    std::cout << "the close taken in update " << updatesToTheClose << "\n";
}

// The window is released while another program resizes it without a pause:
// up to its end, no size the other program sees goes beyond the GL's largest
// viewport (the resizes are granted cut to it). Before, the guard ended first,
// and a resize between its end and the window's could take the window to a
// 32767-pixel square. Ten windows, each released once the flood is under way.
TEST_F(EventBatchTest, AWindowReleasedDuringAFloodOfResizesStaysWithinTheBoundToItsEnd) {
    std::array<GLint, 2> largestViewport{};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largestViewport.data());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("window " + std::to_string(round));
        if (round > 0) {
            vexl::showWindow("batches", 320, 180, false, {16, 9}, {16, 9});
            window = xWindow();
        }
        ResizeFlood flood(window, ResizeFlood::Sizes::read);
        ASSERT_TRUE(flood.waitForRounds(50)) << "no flood";
        vexl::destroyWindow();
        const auto end = Clock::now() + 10s;
        while (!flood.ended && Clock::now() < end) {
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_TRUE(flood.ended) << "the window outlived its release";
        flood.stop();
        EXPECT_LE(flood.largestSide, std::max(largestViewport[0], largestViewport[1]));
    }
}

} // namespace
