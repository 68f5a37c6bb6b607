#include "platform_display.h"

#include "configure_notice_filter.h"
#include "drag_filter.h"
#include "x_event_batch.h"
#include "x_id_noting.h"

#include "vexl/app.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace vexl {

namespace {

std::atomic<bool> lost{false};
// Lost before the window's release began: unless a quit signal came too, the
// program did not end as asked.
std::atomic<bool> lostBeforeRelease{false};
// A quit signal came: a desktop's log-out sends it and then ends the server
// while the program saves, which still ends as asked. It counts also when it
// came after the loss was seen: the signal sent first may be taken by a
// thread only once another has seen the server go.
std::atomic<bool> quitAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> destroyed{false};
std::atomic<bool> refused{false};
// The window's release has begun: the program's works, which save as they go,
// are released, and nothing is left to wait for the server.
std::atomic<bool> releasing{false};
std::atomic<Display*> watched{nullptr};
std::atomic<unsigned long> watchedWindow{0};
std::atomic<int> windowSocket{-1};
// The watch thread's own connection; the start-up's fault handler's too.
std::atomic<int> watchSocket{-1};

// Until a window is watched, the connection SDL opened for it is the only one
// Xlib reads.
bool isTheWindowsConnection(Display* display) {
    Display* window = watched.load();
    return window == nullptr || display == window;
}

constexpr const char* lostFormat = "Lost the connection to the X server \"%s\"; shutting down.\n";

int statusSoFar() { return (lostBeforeRelease && !quitAsked) || destroyed || refused ? 1 : 0; }

[[noreturn]] void endNow(int status) {
    std::fflush(nullptr);
    _exit(status);
}

// From Xlib's handler or the watch thread, whichever sees the loss first.
// Ends the program where nothing is left to do with a connection that no
// longer answers: Xlib returns from a broken connection, but SDL's waits for
// an event (the window's unmap in its release) then loop for ever.
void noteLost(const char* displayName) {
    if (!lost.exchange(true)) {
        lostBeforeRelease = !releasing;
        std::fprintf(stderr, lostFormat, displayName);
    }
    // Nothing is loaded or saved yet.
    if (App::QuitEndsAtOnce::active()) {
        _exit(1);
    }
    if (releasing) {
        endNow(statusSoFar());
    }
}

// A new connection to the display, or null.
Display* reconnect(const char* displayName) { return XOpenDisplay(displayName); }

bool hungUp(const pollfd& entry) { return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0; }

// Whether a connection of the program that hung up means the server went:
// when the server ends, every connection hangs up with it, while one closed by
// another client (XKillClient) goes alone. Asked of another connection's
// socket without reading it, so from any thread. Opening a new connection
// cannot tell: a new server may already hold the display's name (a log-out's
// greeter), and one still starting holds the opening for as long as it takes.
// Only where no other socket is at hand (before the window) is one opened.
// The other is the window's connection for the watch thread's own, and the
// watch thread's for SDL's second one.
bool serverGone(int otherSocket, const char* displayName) {
    if (otherSocket < 0) {
        Display* probe = reconnect(displayName);
        if (probe == nullptr) {
            return true;
        }
        XCloseDisplay(probe);
        return false;
    }
    // A server that ends closes its connections one after another.
    constexpr int settleMs = 250;
    pollfd entry{otherSocket, POLLRDHUP, 0};
    int ready = 0;
    while ((ready = poll(&entry, 1, settleMs)) < 0 && errno == EINTR) {
    }
    return ready > 0 && hungUp(entry);
}

void noteOtherConnectionClosed(const char* displayName) {
    std::fprintf(stderr, "Another program closed a connection of the program to the X server \"%s\"; going on.\n",
                 displayName);
}

// Every connection the program holds comes here, SDL's second one too. Only
// the window's has keepRunning as its exit handler: Xlib ends the process
// through the exit handlers when this returns for another. SDL writes to its
// second connection only to wake its own wait for an event, which the program
// never makes, and closes it in SDL_Quit, after the window's release.
int onConnectionLost(Display* display) {
    const std::string name = DisplayString(display);
    if (isTheWindowsConnection(display)) {
        noteLost(name.c_str());
        return 0;
    }
    if (serverGone(watchSocket.load(), name.c_str())) {
        noteLost(name.c_str());
    } else {
        noteOtherConnectionClosed(name.c_str());
        if (releasing) {
            endNow(statusSoFar());
        }
    }
    return 0;
}

// Returning instead of exiting leaves the connection marked broken.
void keepRunning(Display*, void*) {}


// Wakes at once when the server goes, also while the program makes no X call
// for a while (the GL driver setting up, a long load): poll reports the
// hang-up of a connection of its own that is never read. The hang-up of this
// connection alone (another client killed it) is no loss: the watch goes on
// over a new one.
void watchForHangUp(Display* connection) {
    const std::string name = DisplayString(connection);
    for (;;) {
        pollfd entry{ConnectionNumber(connection), POLLRDHUP, 0};
        while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
        }
        if (!hungUp(entry)) {
            return;
        }
        // Once the window's release has begun its connection may be closed,
        // and nothing is left to save.
        if (releasing || serverGone(windowSocket.load(), name.c_str())) {
            noteLost(name.c_str());
            return;
        }
        noteOtherConnectionClosed(name.c_str());
        // The server stays; one that takes no more clients is watched through
        // the window's connection alone.
        Display* next = reconnect(name.c_str());
        if (next == nullptr) {
            return;
        }
        watchSocket = ConnectionNumber(next);
        // Closing it through Xlib would write to it. What is left of it is
        // never used again.
        close(ConnectionNumber(connection));
        connection = next;
    }
}

// The loss's line, made when the watch starts, for a signal handler, which
// may not format or allocate.
char lostLine[512] = "";
std::size_t lostLineLength = 0;

void noteWindowDestroyed() {
    if (!destroyed.exchange(true)) {
        std::fprintf(stderr, "The window was destroyed by another program; shutting down.\n");
    }
}

// The failed request as Xlib's own report names it: the error's text, and the
// request's name where it is a core one (extensions' names are not at hand here).
std::string describe(Display* display, const XErrorEvent& error) {
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char request[128] = "";
    if (error.request_code < 128) {
        XGetErrorDatabaseText(display, "XRequest", std::to_string(error.request_code).c_str(), "", request,
                              sizeof request);
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s; request %s%s(major code %d, minor code %d), resource 0x%lx", text,
                  request, *request != '\0' ? " " : "", error.request_code, error.minor_code, error.resourceid);
    return line;
}

void noteRefused(Display* display, const XErrorEvent& error) {
    if (!refused.exchange(true)) {
        std::fprintf(stderr, "The X server refused a request of the program: %s; shutting down.\n",
                     describe(display, error).c_str());
    }
}

// The core errors that name a resource: the window, pixmap, cursor, font,
// drawable, colormap or graphics context the request was about.
bool namesAResource(int code) {
    switch (code) {
    case BadWindow:
    case BadPixmap:
    case BadCursor:
    case BadFont:
    case BadDrawable:
    case BadColor:
    case BadGC:
        return true;
    default:
        return false;
    }
}

// The window's ids count for every connection: SDL wakes its own window
// through its second one. Called under the failed connection's lock only.
bool madeByTheProgram(Display* failed, XID id) {
    Display* window = watched.load();
    return detail::madeBy(failed, id) || (window != nullptr && window != failed && detail::madeBy(window, id));
}

// Whether the window is gone from the server, asked on a connection of its
// own: the error handler may make no request on the failed one. False when
// no window is watched or the server does not answer.
bool windowGone(const char* displayName) {
    const unsigned long window = watchedWindow.load();
    if (window == 0) {
        return false;
    }
    xcb_connection_t* probe = xcb_connect(displayName, nullptr);
    xcb_generic_error_t* error = nullptr;
    if (xcb_connection_has_error(probe) == 0) {
        std::free(xcb_get_window_attributes_reply(
            probe, xcb_get_window_attributes(probe, static_cast<xcb_window_t>(window)), &error));
    }
    const bool gone = error != nullptr && error->error_code == XCB_WINDOW;
    std::free(error);
    xcb_disconnect(probe);
    return gone;
}

// Any other program can send the window a message naming a resource that is
// gone or never was, and an answer to it fails: no fault of the program. Said
// once for each error and request, as such messages come many times and with
// ever new ids.
//
// A request about the window made after another program destroyed it fails
// too, before its DestroyNotify is read, and the server's error may name any
// id (one left from an earlier request, 0 even): an error that comes while the
// window is gone is taken as the window's loss. The error comes only once
// the server has taken the window down, so the window is gone by then.
void noteForeign(Display* display, const XErrorEvent& error) {
    static std::mutex guard;
    static std::set<std::tuple<int, int, int>> said;
    const std::lock_guard lock(guard);
    const std::tuple<int, int, int> kind{error.error_code, error.request_code, error.minor_code};
    if (said.count(kind) != 0) {
        return;
    }
    if (windowGone(DisplayString(display))) {
        noteWindowDestroyed();
        return;
    }
    said.insert(kind);
    std::fprintf(stderr, "The X server refused a request of the program about a resource of another program: %s; "
                         "going on.\n",
                 describe(display, error).c_str());
}

// Called from inside Xlib: it may make no request on the connection.
int onError(Display* display, XErrorEvent* error) {
    if (!destroyed && namesAResource(error->error_code) && !madeByTheProgram(display, error->resourceid)) {
        noteForeign(display, *error);
        return 0;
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
        detail::noteEventTaken();
        detail::dropConfigureNoticesReadBeforeTheQuit();
        const XEvent& x = message->msg.x11.event;
        if (x.type == DestroyNotify && x.xdestroywindow.window == watchedWindow.load()) {
            noteWindowDestroyed();
        }
    }
    return 0;
}

} // namespace

namespace detail {

void watchConnectionLoss() { XSetIOErrorHandler(onConnectionLost); }

// In place of SDL's handler, which would hand the error on to Xlib's.
void watchRequestErrors() { XSetErrorHandler(onError); }

void watchDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    XSetIOErrorExitHandler(display, keepRunning, nullptr);
    dropDragMessagesOf(display);
    dropConfigureNoticesOnQuit(display);
    batchEventsOf(display, info.info.x11.window);
    noteIdsHandedOut(display, info.info.x11.window);
    watched = display;
    windowSocket = ConnectionNumber(display);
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
        std::thread(watchForHangUp, connection).detach();
    }
}

void watchWindowEvents() {
    for (const Uint32 drop : {SDL_DROPBEGIN, SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPCOMPLETE}) {
        SDL_EventState(drop, SDL_DISABLE);
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(onSdlEvent, nullptr);
}

bool serverHungUp() {
    const int socket = watchSocket.load();
    pollfd entry{socket, POLLRDHUP, 0};
    return socket >= 0 && poll(&entry, 1, 0) == 1 && hungUp(entry);
}

void endAsTheServersLoss() {
    if (!lost.exchange(true)) {
        const ssize_t written = write(STDERR_FILENO, lostLine, lostLineLength);
        static_cast<void>(written);
    }
    _exit(1);
}

void beginWindowRelease() { releasing = true; }

void noteQuitAsked() { quitAsked = true; }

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
        return true;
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
bool displayFailed() { return statusSoFar() != 0; }

} // namespace vexl
