#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

#include <xcb/xcb.h>

namespace vexl::detail {

// Keeps the window within the X screen's size and the size the GL can
// present, whoever resizes it. The software GL sizes its buffers from the
// window's size as the X server has it, read again at each frame's first
// draw, and a picture beyond its bound crashes it or Xlib
// (presentable_size.h); it makes its buffers anew at each new size, so a
// frame costs what the window's size does, seconds at the GL's bound. No
// window of a desktop is larger than its screen (the root window, every
// monitor's picture), so the screen bounds it too, as the screen is then:
// the guard follows the root's configure notices (a RandR size change).
// Another program may resize the window at any moment, between any check and
// that read, so the size itself is bounded: every resize of the window by
// another connection, SDL's and a window manager's included, is redirected to
// a connection of the guard's own (ResizeRedirectMask) and granted there at
// once, cut to the bound. The X server lets one client hold the redirect; the
// guard's connection makes no resources, so no client can kill it by id
// (XKillClient). None of this costs the program's own connection a request.
class WindowSizeGuard {
public:
    // Right after the window is made, before the GL context first reads its
    // size: a window already beyond the bound is cut at once. Until the GL's
    // largest viewport is known only the screen and the picture's size bind.
    // Guards nothing for a window that is not X11's, or when another client
    // holds the redirect, which it says in a line on standard error.
    explicit WindowSizeGuard(SDL_Window* window);
    // Once the window is gone, or before: until then another program may
    // resize it. The guard's requests about a window that is gone fail on its
    // own connection, which reads their errors and drops them.
    ~WindowSizeGuard();
    WindowSizeGuard(const WindowSizeGuard&) = delete;
    WindowSizeGuard& operator=(const WindowSizeGuard&) = delete;

    // Once the GL context is made; cuts the window to it at once.
    void setLargestViewport(std::array<int, 2> largestViewport);

private:
    void grantResizes();
    // Grants the resizes asked so far, in turn, until none is left or the
    // guard ends; only the granting thread takes them.
    void grantAsked();
    // Has the granting thread look at what the connection has read.
    void wakeGranting();
    // The smaller of the screen's and the GL's sides. Under the lock, as all
    // that follow.
    std::array<int, 2> bound() const;
    // Takes a configure notice of the root: the screen's new size.
    void screenSized(int width, int height);
    // Asks for the size cut to the bound.
    xcb_void_cookie_t resizeWithin(int width, int height);
    // The window's present size cut to the bound, done once this returns.
    void cutToBound();

    xcb_connection_t* connection = nullptr;
    std::uint32_t window = 0;
    std::uint32_t root = 0;
    std::uint32_t overrideRedirect = 0; // the window's own, put back after each resize
    int wake = -1; // an eventfd that wakes the thread: to end, or to look at what was read
    std::atomic<bool> ending{false};
    std::mutex resizing;
    // X sizes are 16-bit: until each is known, it binds no side.
    std::array<int, 2> largestViewport{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    std::array<int, 2> screen{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
    std::thread granting;
};

} // namespace vexl::detail
