#include "x_event_batch.h"

#include "vexl/input.h"
#include "vexl/loop.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros would rename its identifiers.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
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
            return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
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

// Sends the row's event to a window of the connection from inside a pump, as
// SDL hands on a client message sent before it, and reads it at once (a round
// trip reads all that came before its answer): an event read during the pump.
// Notes in which update each event named by the row's atom was handed on.
struct EventDuringAPump {
    Display* display = nullptr;
    Atom triggerType = 0;
    Atom atom = 0;
    Window to = 0;
    long mask = NoEventMask; // to whom it goes: none, its window's maker
    XEvent toSend{};
    int update = 0;
    int handedOnIn = -1;
    SDL_EventFilter previous = nullptr;
    void* previousData = nullptr;

    static int watch(void* data, SDL_Event* event) {
        auto& self = *static_cast<EventDuringAPump*>(data);
        if (event->type == SDL_SYSWMEVENT && event->syswm.msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = event->syswm.msg->msg.x11.event;
            if (x.type == ClientMessage && x.xclient.message_type == self.triggerType) {
                XSendEvent(self.display, self.to, False, self.mask, &self.toSend);
                XSync(self.display, False);
            }
            const bool named = (x.type == ClientMessage && x.xclient.message_type == self.atom) ||
                               (x.type == PropertyNotify && x.xproperty.atom == self.atom) ||
                               (x.type == SelectionNotify && x.xselection.selection == self.atom);
            if (named && self.handedOnIn < 0) {
                self.handedOnIn = self.update;
            }
        }
        return self.previous != nullptr ? self.previous(self.previousData, event) : 1;
    }
};

// Xlib waits inside a pump for an input method's answers, which come as client
// messages and as notices of its own window's properties, and, reconnecting to
// the method, for a selection's notice on a window of its own: held for the
// next pump, they would never come. Each is handed on in the pump that read
// it. The notices of windows the connection did not make (the root's, another
// program's) and of the program's own window wait for the next pump as other
// events do: another program can change their properties without a pause.
TEST_F(EventBatchTest, AnEventXlibMayWaitForInsideAPumpIsHandedOnInThePumpThatReadIt) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(vexl::windowPointer->sdl->window, &info), SDL_TRUE);
    Display* display = info.info.x11.display;
    // As an input method's windows are: the connection's own, not the program's.
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // Another program's window, whose property notices the connection asks for.
    Display* otherProgram = XOpenDisplay(nullptr);
    ASSERT_NE(otherProgram, nullptr);
    const Window foreign = XCreateSimpleWindow(otherProgram, DefaultRootWindow(otherProgram), 0, 0, 1, 1, 0, 0, 0);
    XSync(otherProgram, False);
    XSelectInput(display, foreign, PropertyChangeMask);
    // SDL asks for the root's property notices itself.
    enum class To { program, other, root, foreign };
    struct Row {
        const char* name;
        int type;
        To to;
        bool atOnce;
    };
    const Row rows[] = {
        {"a client message to the program's window", ClientMessage, To::program, true},
        {"a client message to another window of the connection", ClientMessage, To::other, true},
        {"a property notice of another window of the connection", PropertyNotify, To::other, true},
        {"a selection notice to another window of the connection", SelectionNotify, To::other, true},
        {"a property notice of the program's window", PropertyNotify, To::program, false},
        {"a selection notice to the program's window", SelectionNotify, To::program, false},
        {"a property notice of the root", PropertyNotify, To::root, false},
        {"a property notice of another program's window", PropertyNotify, To::foreign, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventDuringAPump pump;
        pump.display = display;
        pump.triggerType = XInternAtom(display, "ZR_TEST_TRIGGER", False);
        pump.atom = XInternAtom(display, ("ZR_TEST_EVENT_" + std::to_string(n++)).c_str(), False);
        const Window to = row.to == To::program ? window
                          : row.to == To::other ? other
                          : row.to == To::root  ? DefaultRootWindow(display)
                                                : foreign;
        pump.to = to;
        // Sent as the server sends a change's notice: to those who asked for it.
        pump.mask = row.to == To::root || row.to == To::foreign ? PropertyChangeMask : NoEventMask;
        XEvent& event = pump.toSend;
        event.type = row.type;
        if (row.type == ClientMessage) {
            event.xclient.window = to;
            event.xclient.message_type = pump.atom;
            event.xclient.format = 32;
        } else if (row.type == PropertyNotify) {
            event.xproperty.window = to;
            event.xproperty.atom = pump.atom;
            event.xproperty.state = PropertyNewValue;
        } else {
            event.xselection.requestor = to;
            event.xselection.selection = pump.atom;
            event.xselection.target = XA_STRING;
            event.xselection.property = None;
        }
        XEvent trigger{};
        trigger.xclient.type = ClientMessage;
        trigger.xclient.window = window;
        trigger.xclient.message_type = pump.triggerType;
        trigger.xclient.format = 32;
        XSendEvent(display, window, False, NoEventMask, &trigger);
        XSync(display, False); // queued before the pump

        SDL_GetEventFilter(&pump.previous, &pump.previousData);
        SDL_SetEventFilter(EventDuringAPump::watch, &pump);
        for (; pump.update < 2 && pump.handedOnIn < 0; ++pump.update) {
            vexl::updateInput();
        }
        SDL_SetEventFilter(pump.previous, pump.previousData);
        EXPECT_EQ(pump.handedOnIn, row.atOnce ? 0 : 1);
    }
    XDestroyWindow(display, other);
    XSync(display, False);
    XCloseDisplay(otherProgram);
}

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
    // At least 20 updates, and until some events came during one: on a busy
    // machine the flood may be long between two resizes, so the bound is of time.
    int updates = 0;
    std::size_t taken = 0;
    std::size_t heldForTheNext = 0;
    std::size_t superseded = 0;
    const auto giveUp = Clock::now() + 30s;
    for (; updates < 20 || (heldForTheNext == 0 && Clock::now() < giveUp); ++updates) {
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
