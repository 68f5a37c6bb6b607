#pragma once

#include <SDL.h>

namespace vexl::detail {

// Xlib ends the process from inside whichever call finds the X server gone: its
// error handler prints and exits, and the exit handlers would then take the
// program down in the middle of a frame. Watching the window's connection turns
// that into a quit: one line on standard error, every later Xlib call on the
// connection returns at once, and the program ends through its own shut-down.
void watchDisplay(SDL_Window* window);

} // namespace vexl::detail
