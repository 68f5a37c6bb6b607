/*
 * Reads a window's _NET_WM_ICON property back from the X server as one unsigned long per item; the
 * result is empty for a non-X11 window or an unset property.
 */
#include "x11_icon.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>

std::vector<unsigned long> readWindowIcon(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return {};
    }
    Display* display = info.info.x11.display;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XSync(display, False);
    XGetWindowProperty(display, info.info.x11.window, property, 0, LONG_MAX, False, XA_CARDINAL, &type, &format,
                       &count, &remaining, &data);
    std::vector<unsigned long> values;
    if (data != nullptr) {
        // Xlib returns 32-bit property items as an array of longs, so count is a number of longs,
        // not bytes.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
        XFree(data);
    }
    return values;
}
