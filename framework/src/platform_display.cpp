#include "platform_display.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace vexl {

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> destroyed{false};
std::atomic<Display*> watched{nullptr};
std::atomic<unsigned long> watchedWindow{0};
XIOErrorHandler otherConnections = nullptr;
XErrorHandler otherErrors = nullptr;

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

void noteWindowDestroyed() {
    if (!destroyed.exchange(true)) {
        std::fprintf(stderr, "The window was destroyed by another program; shutting down.\n");
    }
}

// Called from inside Xlib: it may make no Xlib call.
int onError(Display* display, XErrorEvent* error) {
    if (display == watched.load()) {
        const bool windowMissing = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                                   error->resourceid == watchedWindow.load();
        // Once the window is gone, the requests still made for it (drawing,
        // the GL context's and the window's release) fail as well.
        if (windowMissing || destroyed) {
            noteWindowDestroyed();
            return 0;
        }
    }
    // Anything else as before: SDL's handler, then Xlib's, which prints and exits.
    return otherErrors != nullptr ? otherErrors(display, error) : 0;
}

// Sees every X event as SDL reads it, whoever pumps: the loops that only peek
// for a close learn of the window's loss as they pump. The raw events are
// dropped here; nothing else asks for them.
int onSdlEvent(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) {
        return 1;
    }
    const SDL_SysWMmsg* message = event->syswm.msg;
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = message->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow.load()) {
            noteWindowDestroyed();
        }
    }
    return 0;
}

} // namespace

namespace detail {

void watchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Process-wide, so other connections keep the handlers they had.
    const XIOErrorHandler previous = XSetIOErrorHandler(onConnectionLost);
    if (previous != onConnectionLost) {
        otherConnections = previous;
    }
    XSetIOErrorExitHandler(info.info.x11.display, keepRunning, nullptr);
    const XErrorHandler previousErrors = XSetErrorHandler(onError);
    if (previousErrors != onError) {
        otherErrors = previousErrors;
    }
    watched = info.info.x11.display;
    watchedWindow = info.info.x11.window;
    destroyed = false; // a new window
}

void watchWindowEvents() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(onSdlEvent, nullptr);
}

void unwatchWindow() { watchedWindow = 0; }

void settleWindowRelease() {
    Display* display = watched.load();
    if (destroyed && display != nullptr) {
        // The release's requests fail for a window that is gone; their errors
        // come back now, while the handler above takes them, and not when SDL
        // closes the connection after putting Xlib's own handler back.
        XSync(display, False);
    }
}

bool windowPresentable() {
    if (lost || destroyed) {
        return false;
    }
    Display* display = watched.load();
    if (display == nullptr) {
        return true; // not an X11 window
    }
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // A window that is gone answers with BadDrawable, which the handler takes.
    XGetGeometry(display, watchedWindow.load(), &root, &x, &y, &width, &height, &border, &depth);
    return !lost && !destroyed;
}

} // namespace detail

bool displayLost() { return lost; }
bool windowDestroyed() { return destroyed; }

} // namespace vexl
