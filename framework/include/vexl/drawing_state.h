#pragma once

#include "vexl/color.h"
#include "vexl/finally.h"
#include "vexl/mat3.h"
#include "vexl/vec2.h"

namespace vexl {

// Process-wide drawing state, read at the moment of each draw. Main thread only.

// Pixels per virtual unit (1.0 until set).
double getScaleFactor();
void setScaleFactor(double factor);
// The canvas in virtual units (canvas pixels / scale factor). Need a window.
double getScreenWidth();
double getScreenHeight();
Vec2 getScreenSize();

// The modelview matrix, in pixels. Every operation below but the reset and the
// stack multiplies it on the right: M <- M * A.
extern Mat3 modelview;
void resetModelview();
void rotate(double degrees);                       // clockwise on screen for positive angles
void translate(double x, double y);                // virtual units
void modelviewTranslate(float x, float y);         // pixels
void scale(double factor);
void scale(double xfactor, double yfactor);
void modelviewScale(float xfactor, float yfactor);
void pushMatrix();
void popMatrix();                                  // no effect on an empty stack
// Identity matrix and empty stack: what every frame starts from.
void resetMatrixState();

// RGBA with 8-bit channels.
struct Rgba {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Colour of plain shapes.
void setColor(Color color);
void setColor(Color color, unsigned char alpha);
void setColor(unsigned char red, unsigned char green, unsigned char blue);
void setColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
void setAlpha(unsigned char alpha);
// Saves the alpha, then multiplies it by alpha / 255 (truncating).
void pushAlpha(unsigned char alpha);
void popAlpha();                                   // no effect on an empty stack
Rgba getDrawingColor();

// Colour of sprites and textures.
void setSpriteColor(unsigned char red, unsigned char green, unsigned char blue);
void setSpriteColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
void setSpriteAlpha(unsigned char alpha);
void pushSpriteAlpha(unsigned char alpha);
void popSpriteAlpha();                             // no effect on an empty stack
Rgba getSpriteColor();

// Switches GL blending off while the guard lives, when it was on; an empty guard
// when it was already off, so nested guards restore it only at the outermost.
Finally disableBlending();

} // namespace vexl
