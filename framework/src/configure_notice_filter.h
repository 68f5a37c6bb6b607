#pragma once

#include <X11/Xlib.h>

#include <cstddef>

namespace vexl::detail {

// Configure notices are dropped once a quit signal came: nothing asks for the
// window's place or size once the program ends, and SDL answers each with two
// round trips. Another program that resizes the window without a pause leaves
// thousands of them queued.

// Drops them as Xlib reads them. One connection holds the program's windows;
// later calls change nothing.
void dropConfigureNoticesOnQuit(Display* display);

// Once a quit signal came, drops those read before it, once; from the thread
// that reads the events, outside Xlib. Returns the queued events it looked
// at, each once: none on the calls that change nothing.
std::size_t dropConfigureNoticesReadBeforeTheQuit();

} // namespace vexl::detail
