#pragma once

#include <string>
#include <vector>

#include "vexl/color.h"
#include "vexl/drawing_state.h"
#include "vexl/vec2.h"

namespace vexl {

// The pieces between '\n' characters; the piece after the last one always
// counts, so "" gives one empty line.
std::vector<std::string> splitlines(const std::string& text);

// Font colour (black, opaque at start), with a stack of saved red, green, blue.
void setFontColor(Color color);  // alpha becomes 255
void setFontColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha);
void pushFontColor(unsigned char red, unsigned char green, unsigned char blue);  // alpha becomes 255
void popFontColor();                                                            // alpha stays
Rgba getFontColor();

// Text through the window's font table (the current file at the current
// size); all need a window. Positions and widths in virtual units.
double getTextWidth(const std::string& text);
int getLineHeight();  // pixels
void setLineHeight(int pixels);
void print(const std::string& text, int x, int y);
// Rounds half away from zero; Boost's rounding error for values that are not
// finite or do not fit an int.
void print(const std::string& text, Vec2 position);
int getFontSize();
// On failure (also for a negative size or one too large for a glyph texture)
// the size stays and a plain std::exception is thrown.
void setFontSize(int size);
std::string getFont();
void setFont(const std::string& filename);
// The file fontconfig finds for a family name.
void setFontByName(const std::string& name);

} // namespace vexl
