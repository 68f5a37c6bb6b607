#pragma once

#include <SDL.h>

// Destroys the window through a connection of its own, as another program
// (xdotool windowclose) does, and returns once the server has done it. Kept
// apart because Xlib's macros clash with GoogleTest.
void destroyFromAnotherClient(SDL_Window* window);
