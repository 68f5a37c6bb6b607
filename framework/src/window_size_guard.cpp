#include "window_size_guard.h"

#include "presentable_size.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vexl::detail {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Events taken at a time: what a flood asks is read while the batch is
// granted, and a batch's end is where a newer screen size is next looked at.
constexpr std::size_t largestBatch = 4096;

} // namespace

WindowSizeGuard::WindowSizeGuard(SDL_Window* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Xlib's connections all report their errors to the program's one handler,
    // which ends the program on errors of its own; xcb hands each to the caller.
    connection = xcb_connect(DisplayString(info.info.x11.display), nullptr);
    wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    window = static_cast<std::uint32_t>(info.info.x11.window);
    const std::uint32_t redirect = XCB_EVENT_MASK_RESIZE_REDIRECT;
    const bool reached = xcb_connection_has_error(connection) == 0 && wake >= 0;
    const Reply<xcb_generic_error_t> refused(
        reached ? xcb_request_check(connection, xcb_change_window_attributes_checked(connection, window,
                                                                                      XCB_CW_EVENT_MASK, &redirect))
                : nullptr);
    if (!reached || refused != nullptr) {
        // The server gives the redirect to one client only. Without it the
        // size is not bounded, and the player is told why the game may end.
        if (refused != nullptr && refused->error_code == XCB_ACCESS) {
            std::fputs("Another program holds the resize redirect of the window, so its size is not bounded: a size "
                       "beyond what the GL can present may end the program.\n",
                       stderr);
        }
        xcb_disconnect(connection);
        connection = nullptr;
        return;
    }
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    overrideRedirect = attributes != nullptr ? attributes->override_redirect : 0;
    // The screen's size is read once its changes are followed, so that none
    // falls between the two.
    const Reply<xcb_get_geometry_reply_t> placed(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    root = placed != nullptr ? placed->root : 0;
    const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &structure);
    const Reply<xcb_get_geometry_reply_t> rootGeometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr));
    {
        const std::lock_guard lock(resizing);
        if (rootGeometry != nullptr) {
            screen = {rootGeometry->width, rootGeometry->height};
        }
        cutToBound();
    }
    granting = std::thread(&WindowSizeGuard::grantResizes, this);
}

WindowSizeGuard::~WindowSizeGuard() {
    if (granting.joinable()) {
        ending = true;
        wakeGranting();
        granting.join();
    }
    if (connection != nullptr) {
        xcb_disconnect(connection);
    }
    if (wake >= 0) {
        close(wake);
    }
}

// The round trip reads whatever the server sent before its answer, a resize
// asked meanwhile too, and the granting thread waits only for new bytes.
void WindowSizeGuard::setLargestViewport(std::array<int, 2> largest) {
    const std::lock_guard lock(resizing);
    largestViewport = largest;
    if (connection != nullptr) {
        cutToBound();
        wakeGranting();
    }
}

void WindowSizeGuard::wakeGranting() {
    const std::uint64_t one = 1;
    const ssize_t written = write(wake, &one, sizeof one);
    static_cast<void>(written);
}

std::array<int, 2> WindowSizeGuard::bound() const {
    return {std::min(screen[0], largestViewport[0]), std::min(screen[1], largestViewport[1])};
}

// A screen made smaller leaves the window as it was: it is cut to the new
// bound at once.
void WindowSizeGuard::screenSized(int width, int height) {
    const std::lock_guard lock(resizing);
    const bool smaller = width < screen[0] || height < screen[1];
    screen = {width, height};
    if (smaller) {
        cutToBound();
    }
}

// A window manager redirects every other client's configuration of the
// windows it manages to itself, and its own resizes of this one come here: a
// plain request would go to it and back for ever. The window overrides that
// redirect for the one request, with the server grabbed so that no other
// client ever sees the window so.
xcb_void_cookie_t WindowSizeGuard::resizeWithin(int width, int height) {
    const auto [widthWithin, heightWithin] = presentableWithin(width, height, bound());
    const std::uint32_t size[] = {static_cast<std::uint32_t>(widthWithin), static_cast<std::uint32_t>(heightWithin)};
    const std::uint32_t overriding = 1;
    xcb_grab_server(connection);
    xcb_change_window_attributes(connection, window, XCB_CW_OVERRIDE_REDIRECT, &overriding);
    const xcb_void_cookie_t resized =
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_change_window_attributes(connection, window, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_ungrab_server(connection);
    return resized;
}

void WindowSizeGuard::cutToBound() {
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (geometry == nullptr || presentableSize(geometry->width, geometry->height, bound())) {
        return;
    }
    // Done before the next request of anyone else reads the size.
    Reply<xcb_generic_error_t>(xcb_request_check(connection, resizeWithin(geometry->width, geometry->height)));
}

// The window's requests refused once it is gone are its owner's to see, on
// its own connection; here they are only read and dropped. What the
// constructor's round trips read is taken before the first wait.
void WindowSizeGuard::grantResizes() {
    for (;;) {
        grantAsked();
        if (ending || xcb_connection_has_error(connection) != 0) {
            return;
        }
        pollfd entries[] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
        while (poll(entries, 2, -1) < 0 && errno == EINTR) {
        }
        if (entries[1].revents != 0) {
            std::uint64_t wakes = 0;
            const ssize_t taken = read(wake, &wakes, sizeof wakes);
            static_cast<void>(taken);
        }
    }
}

// The end is looked at between requests: another program may ask without a
// pause, and the window's release waits for this thread. The events come in
// batches of what the connection has read: a root notice waits behind the
// resizes asked before it, and a flood of them may be long, so the screen's
// newest size in the batch is taken before any of its resizes is granted.
void WindowSizeGuard::grantAsked() {
    std::vector<Reply<xcb_generic_event_t>> batch;
    while (!ending) {
        batch.clear();
        for (xcb_generic_event_t* event = xcb_poll_for_event(connection);
             event != nullptr && batch.size() < largestBatch; event = xcb_poll_for_event(connection)) {
            batch.emplace_back(event);
        }
        if (batch.empty()) {
            return;
        }
        const auto newestScreen = std::find_if(batch.rbegin(), batch.rend(), [this](const auto& event) {
            return (event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                   reinterpret_cast<const xcb_configure_notify_event_t*>(event.get())->window == root;
        });
        if (newestScreen != batch.rend()) {
            const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(newestScreen->get());
            screenSized(configured->width, configured->height);
        }
        for (const auto& event : batch) {
            if (ending) {
                return;
            }
            if ((event->response_type & 0x7f) == XCB_RESIZE_REQUEST) {
                const auto* asked = reinterpret_cast<const xcb_resize_request_event_t*>(event.get());
                const std::lock_guard lock(resizing);
                resizeWithin(asked->width, asked->height);
                xcb_flush(connection);
            }
        }
    }
}

} // namespace vexl::detail
