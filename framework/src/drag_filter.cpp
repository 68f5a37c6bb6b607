#include "drag_filter.h"

#include <algorithm>
#include <array>
#include <cstddef>

// Xlib's interface for converting the events it reads; it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vexl::detail {

namespace {

// The program takes no drops, so drag-and-drop messages are dropped as Xlib
// reads them, before SDL can answer them: SDL asks a drag's source for the
// names of the types it offers (a NULL name for an atom that was never made
// crashes SDL) and writes to the source's window (any id, or one gone), each
// answer a request the server may refuse. SDL is also told to take no drops,
// so the window does not say it takes them (XdndAware) and well-behaved
// programs send none. Xlib calls this for every ClientMessage it converts,
// whoever reads, with the connection locked.
constexpr std::array<const char*, 6> dragMessageNames = {"XdndEnter",  "XdndPosition", "XdndStatus",
                                                         "XdndLeave",  "XdndDrop",     "XdndFinished"};
std::array<Atom, dragMessageNames.size()> dragMessages{};
Bool (*convertClientMessage)(Display*, XEvent*, xEvent*) = nullptr;

bool isDragMessage(const XEvent& event) {
    return event.type == ClientMessage &&
           std::find(dragMessages.begin(), dragMessages.end(), event.xclient.message_type) != dragMessages.end();
}

Bool dropDragMessages(Display* display, XEvent* event, xEvent* wire) {
    const Bool converted = convertClientMessage(display, event, wire);
    return converted && !isDragMessage(*event) ? True : False;
}

Bool matchesDragMessage(Display*, XEvent* event, XPointer) { return isDragMessage(*event) ? True : False; }

} // namespace

void dropDragMessagesOf(Display* display) {
    if (convertClientMessage != nullptr) {
        return;
    }
    for (std::size_t i = 0; i < dragMessageNames.size(); ++i) {
        dragMessages[i] = XInternAtom(display, dragMessageNames[i], False);
    }
    convertClientMessage = XESetWireToEvent(display, ClientMessage, dropDragMessages);
    // The window was shown before it was watched: those read meanwhile go too.
    XEvent dropped;
    while (XCheckIfEvent(display, &dropped, matchesDragMessage, nullptr)) {
    }
}

} // namespace vexl::detail
