#include "x_id_noting.h"

#include <algorithm>
#include <atomic>

// Xlib's interface for the Display's private fields.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace vexl::detail {

namespace {

// Whether the id lies in the range the server gave the connection for its own
// resources: Xlib's resource_base and resource_mask, which the public view of
// the Display calls private3 and private4.
bool inRangeOf(Display* display, XID id) {
    const auto* view = reinterpret_cast<_XPrivDisplay>(display);
    return (id & ~view->private4) == view->private3;
}

// The ids the window's connection handed out: any other program can name an id
// of the program's range that it never made in a message to the window. The
// connection hands its ids out in rising order from the range's base, so an id
// above the highest one handed out was never made. Once the range is used up
// (two million ids on common servers) the server gives freed ones out again and
// the order ends: from then on every id of the range counts as made. Xlib asks
// for each id through the Display's resource_alloc, which is wrapped here; the
// GL driver may also take ids straight from the connection, which are known
// only as far as an id Xlib took after them.
XID (*allocateId)(Display*) = nullptr;
std::atomic<Display*> noted{nullptr};
std::atomic<XID> highestIdHandedOut{0};
std::atomic<bool> idOrderEnded{false};

XID allocateAndNoteId(Display* display) {
    const XID id = allocateId(display);
    if (id < highestIdHandedOut.load()) {
        idOrderEnded = true;
    }
    highestIdHandedOut = std::max(highestIdHandedOut.load(), id);
    return id;
}

} // namespace

void noteIdsHandedOut(Display* display, ::Window window) {
    auto* view = reinterpret_cast<_XPrivDisplay>(display);
    if (allocateId != nullptr) {
        return;
    }
    allocateId = view->resource_alloc;
    view->resource_alloc = allocateAndNoteId;
    // Where the ids stand now: every id made so far lies below this one. Xlib
    // calls the wrapper under the connection's lock, from any thread.
    XFreePixmap(display, XCreatePixmap(display, window, 1, 1, DefaultDepth(display, DefaultScreen(display))));
    noted = display;
}

bool madeBy(Display* display, XID id) {
    if (!inRangeOf(display, id)) {
        return false;
    }
    if (display != noted.load() || idOrderEnded) {
        return true;
    }
    return id <= highestIdHandedOut.load();
}

} // namespace vexl::detail
