#include "platform_display.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>

namespace vexl::detail {

namespace {

std::atomic<bool> lost{false};
XIOErrorHandler xlibHandler = nullptr;

int onDisplayLost(Display* display) {
    lost = true;
    // Xlib's own handler says which connection broke and exits.
    return xlibHandler != nullptr ? xlibHandler(display) : 0;
}

} // namespace

void watchDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    const XIOErrorHandler previous = XSetIOErrorHandler(onDisplayLost);
    if (previous != onDisplayLost) {
        xlibHandler = previous;
    }
}

bool displayLost() { return lost; }

} // namespace vexl::detail
