#pragma once

#include "vexl/color.h"
#include "vexl/shader_program.h"

#include <array>
#include <memory>
#include <utility>

namespace vexl {

// Orthographic projection of window pixels (origin at the window centre, y down)
// to clip space, stored row by row. All zero until the first window is set up.
extern std::array<float, 16> projection;
// The plain-colour program of the primitive shapes; one per window.
extern std::unique_ptr<ShaderProgram> simpleShaderProgram;
// Colour the canvas is cleared to, red, green, blue in 0..1 (white at start).
extern std::array<float, 3> backgroundColor;

// The largest rectangle of a width x height window whose aspect ratio lies between
// min and max (numerator, denominator); only one dimension is ever reduced.
std::pair<int, int> canvasSize(int width, int height, std::pair<int, int> minAspectRatio,
                               std::pair<int, int> maxAspectRatio);
// The projection for a window of width x height pixels.
std::array<float, 16> orthographicProjection(int width, int height);

// Projection, plain-colour program, blending, viewport, letterbox scissor, first
// clear and vertical sync for a new window and its context. Always returns true.
bool initOpenGl(int windowWidth, int windowHeight, int canvasWidth, int canvasHeight);

// Presents the frame, blacks the letterbox bars of the next back buffer, resets the
// modelview matrix and its stack and clears the canvas. Needs a window.
void swapBuffers();

// Needs a window; clears the canvas to the new colour at once.
void setBackgroundColor(Color color);
void setBackgroundColor(unsigned char red, unsigned char green, unsigned char blue);

// Multisampling wanted; a window without it makes the setting false. Needs a window.
void setAntiAliasing(bool enabled);
bool getAntiAliasing();

// Swap interval 1 or 0; the flag follows only requests that succeed.
void setVerticalSync(bool enabled);
bool getVerticalSync();

// The window's canvas in pixels. Need a window.
int getCanvasWidth();
int getCanvasHeight();

} // namespace vexl
