#include "platform_display.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace vexl {

namespace {

std::atomic<bool> lost{false};
std::atomic<Display*> watched{nullptr};
XIOErrorHandler otherConnections = nullptr;

int onConnectionLost(Display* display) {
    if (display != watched.load()) {
        // Not the window's: Xlib's own handler says so and exits, as before.
        return otherConnections != nullptr ? otherConnections(display) : 0;
    }
    if (!lost.exchange(true)) {
        std::fprintf(stderr, "Lost the connection to the X server \"%s\"; shutting down.\n", DisplayString(display));
    }
    return 0;
}

// Returning instead of exiting leaves the connection marked broken.
void keepRunning(Display*, void*) {}

} // namespace

namespace detail {

void watchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Process-wide, so other connections keep the handler they had.
    const XIOErrorHandler previous = XSetIOErrorHandler(onConnectionLost);
    if (previous != onConnectionLost) {
        otherConnections = previous;
    }
    XSetIOErrorExitHandler(info.info.x11.display, keepRunning, nullptr);
    watched = info.info.x11.display;
}

} // namespace detail

bool displayLost() { return lost; }

} // namespace vexl
