/*
 * Makes X errors on a window's own connection, or destroys the window over a second one. Each path
 * that gets its handles ends in a sync, so the server has handled the requests by the return.
 */
#include "x11_other_client.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
    // SDL checks this version against its own, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

} // namespace

void destroyFromAnotherClient(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) {
        return;
    }
    Display* other = XOpenDisplay(nullptr);
    if (other == nullptr) {
        return;
    }
    XDestroyWindow(other, info.info.x11.window);
    XSync(other, False);
    XCloseDisplay(other);
}

void failOnOwnResource(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Info(window, info)) {
        return;
    }
    Display* display = info.info.x11.display;
    const Pixmap pixmap = XCreatePixmap(display, info.info.x11.window, 1, 1, DefaultDepth(display, 0));
    XFreePixmap(display, pixmap);
    XFreePixmap(display, pixmap);
    XSync(display, False);
}

unsigned long failOnWindowsNotMade(SDL_Window* window) {
    SDL_SysWMinfo info;
    Display* other = XOpenDisplay(nullptr);
    if (!x11Info(window, info) || other == nullptr) {
        return 0;
    }
    Window gone[4];
    for (Window& each : gone) {
        each = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(other, each);
    }
    // Closing syncs first, so all four are gone on the server before the window's connection names
    // them.
    XCloseDisplay(other);
    Display* display = info.info.x11.display;
    for (int i = 0; i < 4; ++i) {
        if (i % 2 == 0) {
            XMapWindow(display, gone[i]);
        } else {
            XUnmapWindow(display, gone[i]);
        }
    }
    // Near the top of the connection's own range, which it never reaches.
    const auto* view = reinterpret_cast<_XPrivDisplay>(display);
    // The connection's id base joined with its id mask, low four bits cleared: base 0x400000 and
    // mask 0x1fffff give 0x5ffff0.
    const Window neverMade = view->private3 | (view->private4 & ~0xfUL);
    XRaiseWindow(display, neverMade);
    XRaiseWindow(display, neverMade);
    XSync(display, False);
    return neverMade;
}
