#pragma once

#include "vexl/shader_program.h"
#include "vexl/vec2.h"

#include <epoxy/gl.h>

#include <vector>

namespace vexl {

// Plain shapes in the drawing colour, in virtual units under the current
// modelview matrix. All need a window.
void drawRect(double x, double y, double width, double height);
void drawRect(Vec2 position, Vec2 size);
void drawLine(double x0, double y0, double x1, double y1);
void drawLine(Vec2 start, Vec2 end);
void drawTriangle(Vec2 a, Vec2 b, Vec2 c);
void drawTriangle(double ax, double ay, double bx, double by, double cx, double cy);
// Angle 0 points up and angles grow clockwise, in radians; the wedge from 0 to
// startAngle stays empty.
void drawEllipse(float x, float y, float radiusX, float radiusY, float startAngle);
void drawEllipse(Vec2 position, float radiusX, float radiusY, float startAngle);
void drawCircle(Vec2 position, float radius, float startAngle);
// A filled disc of radius one virtual unit.
void drawPoint(double x, double y);
// Line width in pixels, not scaled.
void setLineWidth(float width);
// The colour of canvas pixel (x, y), counted from the canvas's top-left corner;
// the background colour when GL writes nothing.
void readPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue);

// Binds the plain-colour program with the drawing colour and vexl::modelview as
// they are now, and enables vertex attribute 0.
ShaderProgram::Context useSimpleShaderProgram();

// The triangle fan of an ellipse around (0, 0): the centre, the rim from
// startAngle in steps of 0.1 while below 2 pi, then the top point (0, -radiusY).
// Flat x, y pairs.
std::vector<float> ellipseVertices(float radiusX, float radiusY, float startAngle);

// The stream vertex array and buffer that every per-draw upload reuses; made
// again for each window (0 while there is none).
GLuint getStreamVertexArray();
GLuint getStreamBuffer();

} // namespace vexl
