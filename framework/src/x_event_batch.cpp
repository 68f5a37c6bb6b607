#include "x_event_batch.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Xlib's interface for converting the events it reads; it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vexl::detail {

namespace {

using Convert = Bool (*)(Display*, XEvent*, xEvent*);
using ConvertCookie = Bool (*)(Display*, XGenericEventCookie*, xEvent*);

constexpr int eventTypes = 128;

Display* batched = nullptr;
// The program's window on it: its own notices wait for the next batch.
::Window programWindow = 0;

// The connection's own converters while a batch is pumped; theirs again after.
std::array<Convert, eventTypes> converts{};
std::array<ConvertCookie, eventTypes> convertCookies{};
// An extension (less 128) with no cookies in Xlib: an event naming it reads as
// nothing to SDL. Below zero when none is free.
int noCookies = -1;

// An event read during the batch, as it came on the wire (a generic event's
// data follows its first 32 bytes), with the last request read as it stood:
// Xlib stamps an event's serial with it.
struct Held {
    std::size_t first; // in wire, in units of xEvent
    std::uint64_t lastRequestRead;
};
std::vector<xEvent> wire;
std::vector<Held> held;

EventBatch last;
std::size_t taken = 0;

void hold(Display* display, const xEvent* event) {
    std::size_t bytes = sizeof(xEvent);
    if ((event->u.u.type & 0x7f) == GenericEvent) {
        bytes += 4 * static_cast<std::size_t>(reinterpret_cast<const xGenericEvent*>(event)->length);
    }
    const std::size_t first = wire.size();
    const auto* from = reinterpret_cast<const unsigned char*>(event);
    wire.resize(first + (bytes + sizeof(xEvent) - 1) / sizeof(xEvent));
    std::copy(from, from + bytes, reinterpret_cast<unsigned char*>(wire.data() + first));
    held.push_back({first, X_DPY_GET_LAST_REQUEST_READ(display)});
}

// A window Xlib made on this connection (an input method's) other than the
// program's: the connection's ids all lie in its own range.
bool xlibsOwnWindow(const Display* display, ::Window window) {
    return (window & ~display->resource_mask) == display->resource_base && window != programWindow;
}

// Xlib may wait for these inside a pump, in the middle of handing SDL a key:
// its input method's answers come as client messages, and through properties
// of the method's own windows, which it learns of by their notices; reconnecting
// to the method, it waits for a selection's notice on a window of its own.
// Notices about any other window are held as the rest: the program's and the
// root's may change without a pause, and a root's property notice handed on
// in the middle of that wait could be taken for the method's answer.
bool passesAtOnce(const Display* display, const xEvent* event) {
    switch (event->u.u.type & 0x7f) {
    case ClientMessage:
        return true;
    case PropertyNotify:
        return xlibsOwnWindow(display, event->u.property.window);
    case SelectionNotify:
        return xlibsOwnWindow(display, event->u.selectionNotify.requestor);
    default:
        return false;
    }
}

// Xlib calls these for the events it reads while a batch is pumped, with the
// connection locked. An event left unqueued is not lost to Xlib: it is held.
Bool holdEvent(Display* display, XEvent* converted, xEvent* event) {
    if (passesAtOnce(display, event)) {
        return converts[event->u.u.type & 0x7f](display, converted, event);
    }
    hold(display, event);
    return False;
}

// Xlib queues a cookie whatever its converter says: the one queued in its
// place names an extension without cookies, which SDL passes over.
Bool holdCookie(Display* display, XGenericEventCookie* cookie, xEvent* event) {
    hold(display, event);
    cookie->serial = X_DPY_GET_LAST_REQUEST_READ(display);
    cookie->send_event = (event->u.u.type & 0x80) != 0 ? True : False;
    cookie->display = display;
    cookie->extension = 128 + noCookies;
    cookie->evtype = 0;
    cookie->data = nullptr;
    return True;
}

// The window a configure notice is about, and the one it came to.
std::pair<::Window, ::Window> configured(const XEvent& event) {
    return {event.xconfigure.window, event.xconfigure.event};
}

// Of the configure notices queued for a window, all but the last: SDL answers
// each with two round trips, which cost more than another program takes to
// resize the window again, and each tells only what the last tells anew (SDL
// sends the window's new place and size, not each it passed through). Two
// passes over the queue.
std::size_t dropSupersededConfigureNotices(Display* display) {
    std::vector<std::pair<std::pair<::Window, ::Window>, const _XQEvent*>> lastOf;
    std::size_t notices = 0;
    for (const _XQEvent* queued = display->head; queued != nullptr; queued = queued->next) {
        if (queued->event.type != ConfigureNotify) {
            continue;
        }
        ++notices;
        const auto window = configured(queued->event);
        const auto known = std::find_if(lastOf.begin(), lastOf.end(),
                                        [&](const auto& entry) { return entry.first == window; });
        if (known != lastOf.end()) {
            known->second = queued;
        } else {
            lastOf.emplace_back(window, queued);
        }
    }
    if (notices == lastOf.size()) {
        return 0;
    }
    _XQEvent* before = nullptr;
    for (_XQEvent* queued = display->head; queued != nullptr;) {
        _XQEvent* const next = queued->next;
        const bool superseded =
            queued->event.type == ConfigureNotify &&
            std::none_of(lastOf.begin(), lastOf.end(), [&](const auto& entry) { return entry.second == queued; });
        if (superseded) {
            _XDeq(display, before, queued);
        } else {
            before = queued;
        }
        queued = next;
    }
    return notices - lastOf.size();
}

// Under the connection's lock, as all that follow.
void beginBatch(Display* display) {
    _XEventsQueued(display, QueuedAfterFlush);
    const std::size_t superseded = dropSupersededConfigureNotices(display);
    last = {static_cast<std::size_t>(display->qlen), 0, 0, superseded};
    taken = 0;
    noCookies = -1;
    for (int extension = 0; extension < eventTypes && noCookies < 0; ++extension) {
        if (display->generic_event_vec[extension] == nullptr) {
            noCookies = extension;
        }
    }
    for (int type = 0; type < eventTypes; ++type) {
        converts[type] = display->event_vec[type];
        display->event_vec[type] = holdEvent;
        convertCookies[type] = display->generic_event_vec[type];
        if (convertCookies[type] != nullptr && noCookies >= 0) {
            display->generic_event_vec[type] = holdCookie;
        }
    }
}

// Those held are queued behind what SDL left, converted as they would have
// been when read. A converter an extension set meanwhile stays.
void endBatch(Display* display) {
    for (int type = 0; type < eventTypes; ++type) {
        if (display->event_vec[type] == holdEvent) {
            display->event_vec[type] = converts[type];
        }
        if (display->generic_event_vec[type] == holdCookie) {
            display->generic_event_vec[type] = convertCookies[type];
        }
    }
    const std::uint64_t lastRequestRead = X_DPY_GET_LAST_REQUEST_READ(display);
    for (const Held& event : held) {
        X_DPY_SET_LAST_REQUEST_READ(display, event.lastRequestRead);
        _XEnq(display, &wire[event.first]);
    }
    X_DPY_SET_LAST_REQUEST_READ(display, lastRequestRead);
    last.taken = taken;
    last.heldForTheNext = held.size();
    held.clear();
    wire.clear();
}

} // namespace

void batchEventsOf(Display* display, unsigned long window) {
    if (batched == nullptr) {
        batched = display;
    }
    if (display == batched) {
        programWindow = window;
    }
}

void pumpEventBatch() {
    if (batched == nullptr) {
        SDL_PumpEvents();
        return;
    }
    LockDisplay(batched);
    beginBatch(batched);
    UnlockDisplay(batched);
    SDL_PumpEvents();
    LockDisplay(batched);
    endBatch(batched);
    UnlockDisplay(batched);
}

void noteEventTaken() { ++taken; }

EventBatch lastEventBatch() { return last; }

} // namespace vexl::detail
