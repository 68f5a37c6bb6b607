#include "configure_notice_filter.h"

#include "vexl/app.h"

#include <atomic>
#include <cstddef>

// Xlib's interface for converting the events it reads; it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vexl::detail {

namespace {

Display* filtered = nullptr;
Bool (*convertConfigureNotice)(Display*, XEvent*, xEvent*) = nullptr;
std::atomic<bool> droppedThoseRead{false};

// Xlib calls this for every ConfigureNotify it converts, whoever reads, with
// the connection locked.
Bool dropOnQuit(Display* display, XEvent* event, xEvent* wire) {
    const Bool converted = convertConfigureNotice(display, event, wire);
    return converted && !App::quitSignalled() ? True : False;
}

} // namespace

void dropConfigureNoticesOnQuit(Display* display) {
    if (convertConfigureNotice != nullptr) {
        return;
    }
    convertConfigureNotice = XESetWireToEvent(display, ConfigureNotify, dropOnQuit);
    filtered = display;
}

// Those converted before the signal are all queued by now: Xlib converts and
// queues under the connection's lock, which this takes. One pass over the
// queue: a flood of resizes leaves many thousands of them, each between
// exposures, and a search from the queue's head for each would cost the
// square of their number.
std::size_t dropConfigureNoticesReadBeforeTheQuit() {
    if (filtered == nullptr || !App::quitSignalled() || droppedThoseRead.exchange(true)) {
        return 0;
    }
    std::size_t lookedAt = 0;
    LockDisplay(filtered);
    _XQEvent* before = nullptr;
    for (_XQEvent* queued = filtered->head; queued != nullptr;) {
        _XQEvent* const next = queued->next;
        ++lookedAt;
        if (queued->event.type == ConfigureNotify) {
            _XDeq(filtered, before, queued);
        } else {
            before = queued;
        }
        queued = next;
    }
    UnlockDisplay(filtered);
    return lookedAt;
}

} // namespace vexl::detail
