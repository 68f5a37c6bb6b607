#include "platform_display.h"

#include "vexl/app.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace vexl {

namespace {

std::atomic<bool> lost{false};
std::atomic<bool> destroyed{false};
std::atomic<bool> refused{false};
std::atomic<Display*> watched{nullptr};
std::atomic<unsigned long> watchedWindow{0};
XIOErrorHandler otherConnections = nullptr;
XErrorHandler otherErrors = nullptr;

// Until a window is watched, the only connection of the program is the one
// SDL opened for it.
bool isTheProgramsConnection(Display* display) {
    Display* window = watched.load();
    return window == nullptr || display == window;
}

constexpr const char* lostFormat = "Lost the connection to the X server \"%s\"; shutting down.\n";

// From Xlib's handler or the watch thread, whichever sees the loss first.
void noteLost(const char* displayName) {
    if (lost.exchange(true)) {
        return;
    }
    std::fprintf(stderr, lostFormat, displayName);
    // Nothing is loaded or saved yet: end here, before Xlib, SDL or the GL
    // driver go on with a connection that no longer answers.
    if (App::QuitEndsAtOnce::active()) {
        _exit(1);
    }
}

int onConnectionLost(Display* display) {
    if (!isTheProgramsConnection(display)) {
        // Not the window's: Xlib's own handler says so and exits, as before.
        return otherConnections != nullptr ? otherConnections(display) : 0;
    }
    noteLost(DisplayString(display));
    return 0;
}

// Returning instead of exiting leaves the connection marked broken.
void keepRunning(Display*, void*) {}

bool hungUp(const pollfd& entry) { return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0; }

// Wakes at once when the server goes, also while the program makes no X call
// for a while (the GL driver setting up, a long load): poll reports the
// hang-up of a connection of its own that is never read.
void watchForHangUp(Display* connection) {
    pollfd entry{ConnectionNumber(connection), POLLRDHUP, 0};
    while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
    if (hungUp(entry)) {
        noteLost(DisplayString(connection));
    }
}

// What the fault handler needs, made ready beforehand: it may not format or allocate.
std::atomic<int> watchSocket{-1};
char lostLine[512] = "";
std::size_t lostLineLength = 0;
struct sigaction faultBefore {};

// The GL driver reads the replies to its set-up requests unchecked: a server
// lost in the middle of that set-up makes it crash, before the watch thread
// has woken to say so. While nothing is loaded or saved, a crash with the
// server gone is taken as its loss; any other is handed on as it came.
extern "C" void onFault(int number) {
    const int socket = watchSocket.load();
    pollfd entry{socket, POLLRDHUP, 0};
    if (App::QuitEndsAtOnce::active() && socket >= 0 && poll(&entry, 1, 0) == 1 && hungUp(entry)) {
        if (!lost.exchange(true)) {
            const ssize_t written = write(STDERR_FILENO, lostLine, lostLineLength);
            static_cast<void>(written);
        }
        _exit(1);
    }
    sigaction(number, &faultBefore, nullptr);
    raise(number);
}

void noteWindowDestroyed() {
    if (!destroyed.exchange(true)) {
        std::fprintf(stderr, "The window was destroyed by another program; shutting down.\n");
    }
}

// The failed request as Xlib's own report names it: the error's text, and the
// request's name where it is a core one (extensions' names are not at hand here).
void noteRefused(Display* display, const XErrorEvent& error) {
    if (refused.exchange(true)) {
        return;
    }
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char request[128] = "";
    if (error.request_code < 128) {
        XGetErrorDatabaseText(display, "XRequest", std::to_string(error.request_code).c_str(), "", request,
                              sizeof request);
    }
    std::fprintf(stderr,
                 "The X server refused a request of the program: %s; request %s%s(major code %d, minor code %d), "
                 "resource 0x%lx; shutting down.\n",
                 text, request, *request != '\0' ? " " : "", error.request_code, error.minor_code, error.resourceid);
}

// Called from inside Xlib: it may make no request.
int onError(Display* display, XErrorEvent* error) {
    if (!isTheProgramsConnection(display)) {
        return otherErrors != nullptr ? otherErrors(display, error) : 0;
    }
    const bool windowMissing = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                               error->resourceid == watchedWindow.load() && error->resourceid != 0;
    // Once the window is gone, the requests still made for it (drawing,
    // the GL context's and the window's release) fail as well.
    if (windowMissing || destroyed) {
        noteWindowDestroyed();
    } else {
        noteRefused(display, *error);
    }
    return 0;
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

void watchConnectionLoss() {
    // Process-wide, so other connections keep the handler they had.
    const XIOErrorHandler previous = XSetIOErrorHandler(onConnectionLost);
    if (previous != onConnectionLost) {
        otherConnections = previous;
    }
}

void watchRequestErrors() {
    // In place of SDL's handler, which would hand the error on to Xlib's.
    const XErrorHandler previous = XSetErrorHandler(onError);
    if (previous != onError) {
        otherErrors = previous;
    }
}

void watchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    XSetIOErrorExitHandler(display, keepRunning, nullptr);
    watched = display;
    watchedWindow = info.info.x11.window;
    destroyed = false; // a new window
}

void watchServer() {
    // SDL's own connection is out of reach until there is a window: the
    // server's loss shows on this one at the same moment.
    static Display* connection = XOpenDisplay(nullptr);
    static bool started = false;
    if (connection != nullptr && !started) {
        started = true;
        std::snprintf(lostLine, sizeof lostLine, lostFormat, DisplayString(connection));
        lostLineLength = std::strlen(lostLine);
        watchSocket = ConnectionNumber(connection);
        struct sigaction fault {};
        fault.sa_handler = onFault;
        sigemptyset(&fault.sa_mask);
        sigaction(SIGSEGV, &fault, &faultBefore);
        std::thread(watchForHangUp, connection).detach();
    }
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

std::optional<std::pair<int, int>> windowSizeToPresent(SDL_Window* window) {
    if (lost || destroyed) {
        return std::nullopt;
    }
    Display* display = watched.load();
    if (display == nullptr) {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        return std::pair{width, height};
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
    if (lost || destroyed) {
        return std::nullopt;
    }
    // X sizes are 16-bit.
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

std::size_t largestIconPixels() {
    Display* display = watched.load();
    if (display == nullptr) {
        return SIZE_MAX; // not an X11 window: SDL's driver takes what it takes
    }
    long words = XExtendedMaxRequestSize(display);
    if (words == 0) {
        words = XMaxRequestSize(display);
    }
    // The request's own six words and big requests' longer length, then the
    // icon's width and height.
    constexpr long overhead = 6 + 1 + 2;
    return words > overhead ? static_cast<std::size_t>(words - overhead) : 0;
}

} // namespace detail

bool displayLost() { return lost; }
bool windowDestroyed() { return destroyed; }
bool xRequestRefused() { return refused; }
bool displayFailed() { return lost || destroyed || refused; }

} // namespace vexl
