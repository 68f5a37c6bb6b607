/*
 * Reads the count off Xlib's request serials, which start at 1: a next serial of 5 means 4 made.
 */
#include "x11_requests.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

unsigned long requestsMade(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    // The serial the next request gets.
    return XNextRequest(info.info.x11.display) - 1;
}
