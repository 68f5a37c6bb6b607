#include "x11_other_client.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

void destroyFromAnotherClient(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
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
