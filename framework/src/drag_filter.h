#pragma once

#include <X11/Xlib.h>

namespace vexl::detail {

// Drops the drag-and-drop messages of the connection as Xlib reads them, and
// those already read: the program takes no drops. One connection holds the
// program's windows; later calls change nothing.
void dropDragMessagesOf(Display* display);

} // namespace vexl::detail
