/*
 * Sets up the OpenGL state that drawing relies on and keeps it across frames: projection, shader
 * program, background colour and black bars around the canvas. initOpenGl needs a current context
 * and comes first, as it makes the program and looks up its uniforms. When the canvas is smaller
 * than the window, the scissor test confines clearing and drawing to it, and swapBuffers takes
 * that test being on as the sign that bars need repainting.
 */
#include "vexl/opengl.h"

#include "vexl/drawing_state.h"
#include "vexl/window.h"

#include <cmath>

namespace vexl {

std::array<float, 16> projection{};
std::unique_ptr<ShaderProgram> simpleShaderProgram;
std::array<float, 3> backgroundColor{1.0f, 1.0f, 1.0f};

namespace detail {
GLint simpleModelviewUniform = 0;
GLint simpleColorUniform = 0;
} // namespace detail

namespace {

bool antiAliasing = true;
bool verticalSync = false;

const char* const simpleVertexSource = "#version 300 es\n"
                                       "\t\tin mediump vec2 position;\n"
                                       "\t\tuniform highp mat3 modelview;\n"
                                       "\t\tuniform mediump mat4 projection;\n"
                                       "\n"
                                       "\t\tvoid main() {\n"
                                       "\t\t\tvec3 tmp = modelview * vec3(position, 1);\n"
                                       "\t\t\tgl_Position = projection * vec4(tmp.x, tmp.y, 0, 1);\n"
                                       "\t\t}";
const char* const simpleFragmentSource = "#version 300 es\n"
                                         "\t\tuniform lowp vec4 color;\n"
                                         "\t\tout lowp vec4 outColor;\n"
                                         "\n"
                                         "\t\tvoid main() {\n"
                                         "\t\t\toutColor = color;\n"
                                         "\t\t}";

// Halves away from zero, after narrowing the quotient to float.
int roundQuotient(int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<float>(static_cast<double>(numerator) / denominator)));
}

void clearToBackground() {
    glClearColor(backgroundColor[0], backgroundColor[1], backgroundColor[2], 1.0f);
}

} // namespace

// Shrinks one side so that the aspect ratio lies between the two limits, compared by
// cross-multiplying to stay in integers. With a minimum of 4:3, 600x800 is too narrow (3200 >
// 1800) and becomes 600x450; with a maximum of 4:3, 1920x1080 is too wide (4320 < 5760) and
// becomes 1440x1080.
std::pair<int, int> canvasSize(int width, int height, std::pair<int, int> minAspectRatio,
                               std::pair<int, int> maxAspectRatio) {
    const auto [a, b] = minAspectRatio;
    const auto [c, d] = maxAspectRatio;
    if (height * a > width * b) {
        return {width, roundQuotient(width * b, a)};
    }
    if (height * c < width * d) {
        return {roundQuotient(height * c, d), height};
    }
    return {width, height};
}

// Puts the origin in the middle with y growing downward: for 800x600, the point (400, 300) lands
// on (1, -1), the bottom right corner.
std::array<float, 16> orthographicProjection(int width, int height) {
    std::array<float, 16> m{};
    m[0] = 2.0f / static_cast<float>(width);
    m[5] = -2.0f / static_cast<float>(height);
    m[10] = -1.0f;
    m[15] = 1.0f;
    return m;
}

bool initOpenGl(int windowWidth, int windowHeight, int canvasWidth, int canvasHeight) {
    // Uses the window's size, not the canvas's, because the viewport below covers the whole
    // window.
    projection = orthographicProjection(windowWidth, windowHeight);
    {
        const Shader vertex(simpleVertexSource, Shader::Vertex);
        const Shader fragment(simpleFragmentSource, Shader::Fragment);
        simpleShaderProgram = std::make_unique<ShaderProgram>(vertex, fragment);
    }
    detail::simpleModelviewUniform = simpleShaderProgram->getUniformLocation("modelview");
    detail::simpleColorUniform = simpleShaderProgram->getUniformLocation("color");

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, windowWidth, windowHeight);
    if (canvasWidth != windowWidth || canvasHeight != windowHeight) {
        // The bars are painted before the scissor test goes on, since glClear leaves pixels
        // outside the scissor box alone.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        // Centres the canvas: 1440 wide in a 1920 window starts at x = 240.
        glScissor((windowWidth - canvasWidth) / 2, (windowHeight - canvasHeight) / 2, canvasWidth, canvasHeight);
    }
    resetMatrixState();
    clearToBackground();
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
    // SDL returns 0 on success, so the flag records only an interval that the driver accepted.
    if (SDL_GL_SetSwapInterval(1) == 0) {
        verticalSync = true;
    }
    return true;
}

void swapBuffers() {
    windowPointer->swapBuffers();
    // A swap leaves the back buffer's content undefined, so the bars are cleared again with the
    // scissor test off. The scissor box itself survives the disabling, and the background colour
    // has to be put back for the clear below.
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        clearToBackground();
    }
    resetMatrixState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void setBackgroundColor(Color color) {
    windowPointer.throwIfNull();
    backgroundColor = {color.getRed() / 255.0f, color.getGreen() / 255.0f, color.getBlue() / 255.0f};
    clearToBackground();
    // Takes effect at once and wipes what was already drawn in this frame; an enabled scissor test
    // keeps the bars black.
    glClear(GL_COLOR_BUFFER_BIT);
}

void setBackgroundColor(unsigned char red, unsigned char green, unsigned char blue) {
    setBackgroundColor(Color(red, green, blue));
}

void setAntiAliasing(bool enabled) {
    // Without a multisampled window the request is dropped and the getter reports false.
    if (!windowPointer->multisample) {
        antiAliasing = false;
        return;
    }
    if (enabled) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }
    antiAliasing = enabled;
}

bool getAntiAliasing() { return antiAliasing; }

void setVerticalSync(bool enabled) {
    if (SDL_GL_SetSwapInterval(enabled ? 1 : 0) == 0) {
        verticalSync = enabled;
    }
}

bool getVerticalSync() { return verticalSync; }

int getCanvasWidth() { return windowPointer->getCanvasWidth(); }
int getCanvasHeight() { return windowPointer->getCanvasHeight(); }

} // namespace vexl
