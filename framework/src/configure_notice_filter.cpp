#include "configure_notice_filter.h"

#include "vexl/app.h"

#include <atomic>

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

Bool isConfigureNotice(Display*, XEvent* event, XPointer) { return event->type == ConfigureNotify ? True : False; }

} // namespace

void dropConfigureNoticesOnQuit(Display* display) {
    if (convertConfigureNotice != nullptr) {
        return;
    }
    convertConfigureNotice = XESetWireToEvent(display, ConfigureNotify, dropOnQuit);
    filtered = display;
}

// Those converted before the signal are all queued by now: Xlib converts and
// queues under the connection's lock, which this waits for.
void dropConfigureNoticesReadBeforeTheQuit() {
    if (filtered == nullptr || !App::quitSignalled() || droppedThoseRead.exchange(true)) {
        return;
    }
    XEvent dropped;
    while (XCheckIfEvent(filtered, &dropped, isConfigureNotice, nullptr)) {
    }
}

} // namespace vexl::detail
