#pragma once

#include <SDL.h>

// The requests the window's own connection has made so far, those Xlib still
// holds included; 0 for a window that is not X11's. Kept apart because Xlib's
// macros clash with GoogleTest.
unsigned long requestsMade(SDL_Window* window);
