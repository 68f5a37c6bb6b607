#pragma once

#include <SDL.h>

// Destroys the window through a connection of its own, as another program
// (xdotool windowclose) does, and returns once the server has done it. Kept
// apart because Xlib's macros clash with GoogleTest.
void destroyFromAnotherClient(SDL_Window* window);

// A request of the window's own connection that the server refuses: freeing a
// pixmap of its own twice.
void failOnOwnResource(SDL_Window* window);
// Requests of the window's own connection about windows it did not make: four
// that another client made and destroyed, mapped and unmapped in turn, then one
// of the connection's own range that it never made, raised twice; that id.
unsigned long failOnWindowsNotMade(SDL_Window* window);
