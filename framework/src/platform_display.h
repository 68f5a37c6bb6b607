#pragma once

#include <SDL.h>

namespace vexl::detail {

// Xlib ends the process from inside whichever call finds the X server gone: its
// error handler prints and exits, and the exit handlers would then take the
// program down in the middle of a frame. Watching the window's connection turns
// that into a quit: one line on standard error, every later Xlib call on the
// connection returns at once, and the program ends through its own shut-down.
// The same holds for the window alone destroyed by another program: its
// requests' errors and its DestroyNotify are taken as the window's loss.
void watchDisplay(SDL_Window* window);
// Lets the watch see the X events SDL reads. Once, right after SDL's start:
// setting SDL's event filter drops the events already queued.
void watchWindowEvents();

// Before the program releases the window itself: its own DestroyNotify is no loss.
void unwatchWindow();
// After the window's release: waits for the errors its requests gave when the
// window was already gone.
void settleWindowRelease();

// False once the watched window or its server is gone; asks the server (one
// round trip) whether the window still exists. Presenting to a window that is
// gone makes the software GL driver read the size of a drawable that no longer
// exists, so the swap asks first.
bool windowPresentable();

} // namespace vexl::detail
