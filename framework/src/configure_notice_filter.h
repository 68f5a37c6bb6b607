#pragma once

#include <X11/Xlib.h>

namespace vexl::detail {

// Configure notices are dropped once a quit signal came. SDL answers each of
// its window's with round trips and reads on while events come: another
// program that resizes the window without a pause keeps SDL's reading from
// ever ending, and with it the quit. Nothing asks for the window's place or
// size once the program ends.

// Drops them as Xlib reads them. One connection holds the program's windows;
// later calls change nothing.
void dropConfigureNoticesOnQuit(Display* display);

// Once a quit signal came, drops those read before it, once; from the thread
// that reads the events, outside Xlib.
void dropConfigureNoticesReadBeforeTheQuit();

} // namespace vexl::detail
