#pragma once

#include <SDL.h>

#include <vector>

// The window's icon as the window manager reads it: width, height, then one ARGB
// value per pixel; empty when the window has none. Kept apart because Xlib's
// macros clash with GoogleTest.
std::vector<unsigned long> readWindowIcon(SDL_Window* window);
