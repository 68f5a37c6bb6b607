#include "x11_other_client.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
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

unsigned long failOnAnotherClientsWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    Display* other = XOpenDisplay(nullptr);
    if (!x11Info(window, info) || other == nullptr) {
        return 0;
    }
    const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(other, gone);
    XCloseDisplay(other);
    Display* display = info.info.x11.display;
    XMapWindow(display, gone);
    XMapWindow(display, gone);
    XSync(display, False);
    return gone;
}
