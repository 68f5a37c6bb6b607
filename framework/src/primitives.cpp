/*
 * Draws the window's basic shapes with one simple shader program, in the current drawing colour
 * and modelview matrix. Rectangles and lines stretch fixed unit shapes through the matrix, while
 * triangles and ellipses upload their vertices to a shared stream buffer at each draw.
 * initGlObjects makes these objects, so it has to run before the draws, with a GL context current.
 * A draw binds its vertex array before useSimpleShaderProgram, because that call enables attribute
 * 0 on whichever array is bound. The free draw functions pass their arguments on to the current
 * window.
 */
#include "vexl/primitives.h"

#include "vexl/drawing_state.h"
#include "vexl/opengl.h"
#include "vexl/window.h"

#include <array>
#include <cmath>

namespace vexl {

namespace detail {
extern GLint simpleModelviewUniform;
extern GLint simpleColorUniform;
GLuint streamVertexArray = 0;
GLuint streamBuffer = 0;
} // namespace detail

namespace {

GLuint makeUnitShape(const float* vertices, GLsizeiptr bytes) {
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STATIC_DRAW);
    // Records the buffer bound at this moment in the vertex array, so a draw later needs to bind
    // only the array.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    return vertexArray;
}

void streamVertices(const float* data, std::size_t count) {
    glBindBuffer(GL_ARRAY_BUFFER, detail::streamBuffer);
    // Gives the buffer new storage at each call, so the driver need not wait for an earlier draw
    // that still reads the old vertices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(float)), data, GL_STREAM_DRAW);
    // The caller must have bound the stream vertex array, as this setting goes into the bound one.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

} // namespace

void Window::initGlObjects() {
    glGenBuffers(1, &detail::streamBuffer);
    glGenVertexArrays(1, &detail::streamVertexArray);
    static const std::array<float, 4> line{0, 0, 1, 1};
    static const std::array<float, 8> square{0, 0, 1, 0, 1, 1, 0, 1};
    lineVertexArray = makeUnitShape(line.data(), sizeof(line));
    squareVertexArray = makeUnitShape(square.data(), sizeof(square));
}

void Window::drawRect(Vec2 position, Vec2 size) {
    glBindVertexArray(squareVertexArray);
    pushMatrix();
    translate(position.x, position.y);
    const double s = getScaleFactor();
    // Only the size is multiplied by the scale factor here: 20 x 10 at factor 2 stretches the unit
    // square to 40 x 20.
    modelviewScale(static_cast<float>(size.x * s), static_cast<float>(size.y * s));
    const auto context = useSimpleShaderProgram();
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    popMatrix();
}

void Window::drawLine(Vec2 start, Vec2 end) {
    glBindVertexArray(lineVertexArray);
    pushMatrix();
    translate(start.x, start.y);
    const double s = getScaleFactor();
    // The differences may be negative: from (10, 50) to (30, 20) at factor 1 the scale is (20,
    // -30), which takes the unit line's end (1, 1) to the right place.
    modelviewScale(static_cast<float>((end.x - start.x) * s), static_cast<float>((end.y - start.y) * s));
    const auto context = useSimpleShaderProgram();
    glDrawArrays(GL_LINES, 0, 2);
    popMatrix();
}

void Window::drawTriangle(Vec2 a, Vec2 b, Vec2 c) {
    glBindVertexArray(detail::streamVertexArray);
    const auto context = useSimpleShaderProgram();
    const double s = getScaleFactor();
    // The scale factor is applied to the corners themselves, so this draw leaves the matrix as it
    // is and needs no push and pop.
    const std::array<float, 6> vertices{static_cast<float>(a.x * s), static_cast<float>(a.y * s),
                                        static_cast<float>(b.x * s), static_cast<float>(b.y * s),
                                        static_cast<float>(c.x * s), static_cast<float>(c.y * s)};
    streamVertices(vertices.data(), vertices.size());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void Window::drawEllipse(Vec2 position, Vec2 radii, float startAngle) {
    glBindVertexArray(detail::streamVertexArray);
    pushMatrix();
    translate(position.x, position.y);
    const auto s = static_cast<float>(getScaleFactor());
    // The matrix carries the scale factor, so the vertices below are made from unscaled radii.
    modelviewScale(s, s);
    const auto context = useSimpleShaderProgram();
    const std::vector<float> vertices =
        ellipseVertices(static_cast<float>(radii.x), static_cast<float>(radii.y), startAngle);
    streamVertices(vertices.data(), vertices.size());
    // Two floats make one vertex.
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(vertices.size() / 2));
    popMatrix();
}

// Builds a triangle fan: the centre, then rim points every 0.1 radian from startAngle up to a full
// turn. Angle 0 is at the top and angles grow clockwise, with y pointing down. Starting at 0 gives
// 63 rim points, a full ellipse; starting at half a turn gives only the left half. From a full
// turn on, too few points are left to draw anything.
std::vector<float> ellipseVertices(float radiusX, float radiusY, float startAngle) {
    std::vector<float> vertices{0.0f, 0.0f};
    for (float a = startAngle; a < 6.283185307179586; a += 0.1f) {
        vertices.push_back(std::sin(a) * radiusX);
        vertices.push_back(-std::cos(a) * radiusY);
    }
    // The steps stop short of the full turn (6.2 of 6.283), so the exact top point closes the rim.
    vertices.push_back(0.0f);
    vertices.push_back(-radiusY);
    return vertices;
}

ShaderProgram::Context useSimpleShaderProgram() {
    windowPointer.throwIfNull();
    const Rgba color = getDrawingColor();
    auto context = simpleShaderProgram->use();
    glUniform4f(detail::simpleColorUniform, color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f,
                color.alpha / 255.0f);
    // GL_TRUE transposes on upload, since the matrix is stored row by row and GL expects columns.
    glUniformMatrix3fv(detail::simpleModelviewUniform, 1, GL_TRUE, modelview.m.data());
    // The stream vertex array needs this, as initGlObjects does not enable its attribute.
    glEnableVertexAttribArray(0);
    return context;
}

void drawRect(double x, double y, double width, double height) { windowPointer->drawRect({x, y}, {width, height}); }
void drawRect(Vec2 position, Vec2 size) { windowPointer->drawRect(position, size); }
void drawLine(double x0, double y0, double x1, double y1) { windowPointer->drawLine({x0, y0}, {x1, y1}); }
void drawLine(Vec2 start, Vec2 end) { windowPointer->drawLine(start, end); }
void drawTriangle(Vec2 a, Vec2 b, Vec2 c) { windowPointer->drawTriangle(a, b, c); }
void drawTriangle(double ax, double ay, double bx, double by, double cx, double cy) {
    windowPointer->drawTriangle({ax, ay}, {bx, by}, {cx, cy});
}
void drawEllipse(float x, float y, float radiusX, float radiusY, float startAngle) {
    windowPointer->drawEllipse({x, y}, {radiusX, radiusY}, startAngle);
}
void drawEllipse(Vec2 position, float radiusX, float radiusY, float startAngle) {
    windowPointer->drawEllipse(position, {radiusX, radiusY}, startAngle);
}
void drawCircle(Vec2 position, float radius, float startAngle) {
    windowPointer->drawEllipse(position, {radius, radius}, startAngle);
}
// A point is a small ellipse of radius 1 before scaling, so it grows with the scale factor.
void drawPoint(double x, double y) { windowPointer->drawEllipse({x, y}, {1, 1}, 0); }

void setLineWidth(float width) { glLineWidth(width); }

void readPixel(int x, int y, unsigned char& red, unsigned char& green, unsigned char& blue) {
    Window* window = windowPointer.operator->();
    // Starts as the background colour, which is what the caller gets if GL writes nothing.
    std::array<unsigned char, 3> pixel{static_cast<unsigned char>(backgroundColor[0] * 255),
                                       static_cast<unsigned char>(backgroundColor[1] * 255),
                                       static_cast<unsigned char>(backgroundColor[2] * 255)};
    // Canvas pixels, top-left origin, to GL's window rows counted from the bottom.
    const int left = (window->width - window->canvasWidth) / 2;
    const int bottom = (window->height - window->canvasHeight) / 2;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a 640 x 480 canvas centred in an 800 x 600 window, left is 80 and bottom 60, so canvas
    // pixel (0, 0) is read at (80, 539).
    glReadPixels(left + x, bottom + window->canvasHeight - y - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel.data());
    red = pixel[0];
    green = pixel[1];
    blue = pixel[2];
}

GLuint getStreamVertexArray() { return detail::streamVertexArray; }
GLuint getStreamBuffer() { return detail::streamBuffer; }

} // namespace vexl
