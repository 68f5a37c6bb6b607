#pragma once

#include <X11/Xlib.h>

namespace vexl::detail {

// Which resource ids a connection made: an X error about one it did not make
// is no fault of the program's.

// Notes every id the connection hands out from now on, and where its ids
// stand now (it makes a pixmap and frees it). One connection holds the
// program's windows; later calls change nothing.
void noteIdsHandedOut(Display* display, ::Window window);

// Whether the connection made the id: within its range and, for the noted
// connection, no higher than any it handed out. Called from inside Xlib,
// under the connection's lock; makes no request.
bool madeBy(Display* display, XID id);

} // namespace vexl::detail
