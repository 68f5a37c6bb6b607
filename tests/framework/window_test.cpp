/*
 * Exercises vexl's window layer with a real SDL window, OpenGL context and X server: canvas
 * letterboxing, shapes, cursor, shutdown, shaders, icons and multisampling. A typical test opens a
 * window through the fixture, draws through the library and compares pixels or X properties read
 * back. Window, scale, colour and matrix are shared by the whole process; the fixture resets
 * scale, colour and background, while a test that changes the line width, cursor or sample count
 * puts them back itself. Tests of process exit run in a death-test child and are judged by its
 * exit code.
 */
#include "vexl/app.h"
#include "vexl/drawing_state.h"
#include "vexl/input.h"
#include "vexl/loop.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/shader_program.h"
#include "vexl/texture.h"
#include "vexl/window.h"

#include "x11_icon.h"
#include "x11_other_client.h"
#include "x11_requests.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vexl::detail {
// Sample count asked for when a window is made. The anti-aliasing test sets it to 64 to force the
// fall-back and then back to 4.
extern int multisampleSamples;
}

namespace {

// Passed as both ratio arguments of showWindow, which fixes the canvas at 16:9; whatever the
// window has beyond that becomes black bars.
constexpr std::pair<int, int> kWide{16, 9};
const char* const kNoWindow = "Window hasn't been created yet. Use vexl::showWindow.";

struct Pixel {
    unsigned char r, g, b;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// gtest prints mismatched pixels with this. Without the casts an unsigned char would be streamed
// as a character.
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
}

// Window pixel with GL's bottom-left origin.
Pixel windowPixel(int x, int y) {
    std::array<unsigned char, 4> p{};
    // Four bytes per pixel suit GL's default pack alignment of 4; the alpha is dropped. After a
    // swap this reads the new back buffer, not the picture on screen.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return {p[0], p[1], p[2]};
}

// Canvas pixel, counted from the canvas's top-left corner.
Pixel canvasPixel(int x, int y) {
    Pixel p{};
    vexl::readPixel(x, y, p.r, p.g, p.b);
    return p;
}

const Pixel kWhite{255, 255, 255};
const Pixel kBlack{0, 0, 0};
const Pixel kRed{255, 0, 0};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        vexl::setScaleFactor(1.0);
        vexl::setColor(0, 0, 0, 255);
        // Assigned directly, as floats from 0 to 1, because setBackgroundColor throws while there
        // is no window.
        vexl::backgroundColor = {1.0f, 1.0f, 1.0f};
    }
    void TearDown() override {
        vexl::destroyWindow();
        vexl::setScaleFactor(1.0);
        vexl::backgroundColor = {1.0f, 1.0f, 1.0f};
    }
    // May be called again within a test: showWindow takes the old window down first.
    static void open(int width, int height) { vexl::showWindow("test", width, height, false, kWide, kWide); }
};

struct Letterbox {
    int width, height;
    int canvasWidth, canvasHeight;
};

// The canvas is the largest centred 16:9 rectangle. At 640 x 270 its width is 270 * 16 / 9 = 480,
// which leaves bars of (640 - 480) / 2 = 80 at the sides; 640 x 512 has bars of 76 above and
// below, and 640 x 360 has none.
TEST_F(WindowTest, LetterboxBarsAreBlackAndTheCanvasClearedAfterEverySwap) {
    // The desktop-sized cases of the canvas table, scaled down to fit the virtual screen.
    const Letterbox cases[] = {{640, 400, 640, 360}, {640, 270, 480, 270}, {640, 512, 640, 360}, {640, 360, 640, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        open(c.width, c.height);
        EXPECT_EQ(vexl::getCanvasWidth(), c.canvasWidth);
        EXPECT_EQ(vexl::getCanvasHeight(), c.canvasHeight);
        const int left = (c.width - c.canvasWidth) / 2;
        const int bottom = (c.height - c.canvasHeight) / 2;
        const bool letterbox = left > 0 || bottom > 0;
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), letterbox ? GL_TRUE : GL_FALSE);
        if (letterbox) {
            std::array<GLint, 4> box{};
            glGetIntegerv(GL_SCISSOR_BOX, box.data());
            EXPECT_EQ(box, (std::array<GLint, 4>{left, bottom, c.canvasWidth, c.canvasHeight}));
        }
        // The pixels are read after the swap, so they show the back buffer as the swap prepared it
        // for the next frame. The second round reaches the other buffer where two alternate.
        for (int frame = 0; frame < 2; ++frame) {
            vexl::setBackgroundColor(0, 0, 255);
            vexl::swapBuffers();
            EXPECT_EQ(windowPixel(left, bottom), (Pixel{0, 0, 255}));
            EXPECT_EQ(windowPixel(left + c.canvasWidth - 1, bottom + c.canvasHeight - 1), (Pixel{0, 0, 255}));
            if (bottom > 0) {
                EXPECT_EQ(windowPixel(c.width / 2, 0), kBlack);
                EXPECT_EQ(windowPixel(c.width / 2, c.height - 1), kBlack);
            }
            if (left > 0) {
                EXPECT_EQ(windowPixel(0, c.height / 2), kBlack);
                EXPECT_EQ(windowPixel(c.width - 1, c.height / 2), kBlack);
            }
        }
    }
}

TEST_F(WindowTest, CanvasStartsWhiteAndSwapResetsTheMatrixState) {
    open(320, 180);
    EXPECT_EQ(canvasPixel(0, 0), kWhite);
    vexl::translate(5, 5);
    // The pushed copy holds the translation. If the swap reset just the current matrix and not the
    // stack, the later popMatrix would bring the translation back.
    vexl::pushMatrix();
    vexl::swapBuffers();
    EXPECT_EQ(vexl::modelview, vexl::Mat3::identity());
    vexl::popMatrix(); // the stack is empty again: nothing to restore
    EXPECT_EQ(vexl::modelview, vexl::Mat3::identity());
    EXPECT_EQ(canvasPixel(160, 90), kWhite);
}

TEST_F(WindowTest, RectangleAtScaleTwoCoversExactlyItsPixelsInsideTheLetterbox) {
    open(640, 400); // canvas 640 x 360, bars of 20 pixels
    vexl::setScaleFactor(2.0);
    vexl::setColor(255, 0, 0, 255);
    // Virtual (0, 0) is the middle of the canvas. At scale 2 the 10 x 5 rectangle covers 20 x 10
    // pixels, x 320 to 339 and y 180 to 189; the samples are two corners and one pixel beyond each
    // edge.
    vexl::drawRect(0, 0, 10, 5);
    const int cx = 320;
    const int cy = 180;
    EXPECT_EQ(canvasPixel(cx, cy), kRed);
    EXPECT_EQ(canvasPixel(cx + 19, cy + 9), kRed);
    EXPECT_EQ(canvasPixel(cx + 20, cy), kWhite);
    EXPECT_EQ(canvasPixel(cx, cy + 10), kWhite);
    EXPECT_EQ(canvasPixel(cx - 1, cy), kWhite);
    EXPECT_EQ(canvasPixel(cx, cy - 1), kWhite);
    // readPixel's (0, 0) is the canvas corner, not the black bar above it.
    EXPECT_EQ(canvasPixel(0, 0), kWhite);
    EXPECT_EQ(vexl::modelview, vexl::Mat3::identity());
}

TEST_F(WindowTest, BlendingOnMixesAndDisableBlendingDrawsOpaque) {
    open(320, 180);
    vexl::setColor(255, 0, 0, 128);
    vexl::drawRect(-50, -50, 20, 20);
    // The rectangle spans pixels 110 to 129 across and 40 to 59 down, so (120, 50) is well inside.
    // Alpha 128 over white leaves 255 * (1 - 128 / 255) = 127 of green and blue, with red at 255
    // either way; the tolerance of 1 allows for rounding.
    const Pixel mixed = canvasPixel(160 - 40, 90 - 40);
    EXPECT_EQ(mixed.r, 255);
    EXPECT_NEAR(mixed.g, 127, 1);
    EXPECT_NEAR(mixed.b, 127, 1);
    {
        const auto guard = vexl::disableBlending();
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
        {
            const auto inner = vexl::disableBlending();
        }
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << "an inner guard must not switch blending back on";
        // The colour still has alpha 128, so pure red at (180, 110) is possible only without
        // blending.
        vexl::drawRect(10, 10, 20, 20);
    }
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    EXPECT_EQ(canvasPixel(160 + 20, 90 + 20), kRed);
}

TEST_F(WindowTest, EllipsePointAndLineShapes) {
    open(320, 180);
    vexl::setScaleFactor(2.0);
    vexl::setColor(255, 0, 0, 255);
    vexl::drawEllipse(0.0f, 0.0f, 20.0f, 20.0f, 3.14159265f / 2);
    // Radius 40 pixels: the quarter from the top to the right stays empty.
    EXPECT_EQ(canvasPixel(160 + 15, 90 - 15), kWhite);
    EXPECT_EQ(canvasPixel(160 - 15, 90 - 15), kRed);
    EXPECT_EQ(canvasPixel(160 + 15, 90 + 15), kRed);
    EXPECT_EQ(canvasPixel(160 - 15, 90 + 15), kRed);

    // Setting the background repaints the canvas, which clears the ellipse; otherwise the pixel
    // expected white at x = 166 would still be red.
    vexl::setBackgroundColor(255, 255, 255);
    vexl::setScaleFactor(4.0);
    vexl::drawPoint(0, 0);
    EXPECT_EQ(canvasPixel(160 + 2, 90), kRed) << "a point is a disc of one virtual unit";
    EXPECT_EQ(canvasPixel(160 - 2, 90 + 1), kRed);
    EXPECT_EQ(canvasPixel(160 + 6, 90), kWhite);

    vexl::setBackgroundColor(255, 255, 255);
    vexl::setScaleFactor(2.0);
    vexl::setLineWidth(3.0f);
    vexl::drawLine(-20.0, 0.0, 20.0, 0.0);
    // A zero-length line has no direction to spread its width across, and must add nothing to the
    // column counted below, which runs through the same point.
    vexl::drawLine(0.0, 0.0, 0.0, 0.0);
    // The fixture does not reset the line width, so it is put back here for later tests.
    vexl::setLineWidth(1.0f);
    int covered = 0;
    // Scans 11 pixels down the column through the line's middle. A width multiplied by the scale
    // of 2 would give 6 red pixels instead of 3.
    for (int y = 90 - 5; y <= 90 + 5; ++y) {
        covered += canvasPixel(160, y) == kRed ? 1 : 0;
    }
    EXPECT_EQ(covered, 3) << "line width is in pixels, not scaled";

    vexl::setBackgroundColor(255, 255, 255);
    // The legs are 20 * 2 = 40 pixels long. Offsets inside satisfy x + y < 40: 5 + 5 does, 35 + 35
    // does not, although it lies within the bounding square.
    vexl::drawTriangle(0, 0, 20, 0, 0, 20);
    EXPECT_EQ(canvasPixel(160 + 5, 90 + 5), kRed);
    EXPECT_EQ(canvasPixel(160 + 35, 90 + 35), kWhite);
}

TEST_F(WindowTest, ZeroSizesThrowAfterTheOldWindowIsGone) {
    struct Case {
        int width, height;
        const char* message;
    };
    open(200, 100); // the first case takes it down; the others find none to take down
    for (const Case& c : {Case{0, 100, "Width Is 0"}, Case{100, 0, "Height Is 0"}, Case{0, 0, "Width Is 0"}}) {
        try {
            vexl::showWindow("test", c.width, c.height, false, kWide, kWide);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // The old window is taken down before the sizes are checked, so a rejected call leaves
        // none at all.
        EXPECT_FALSE(vexl::windowPointer);
    }
}

TEST_F(WindowTest, EveryWindowOperationWithoutAWindowThrowsTheHolderMessage) {
    vexl::destroyWindow();
    EXPECT_NO_THROW(vexl::destroyWindow());
    unsigned char r = 0, g = 0, b = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"swapBuffers", [] { vexl::swapBuffers(); }},
        {"setBackgroundColor", [] { vexl::setBackgroundColor(1, 2, 3); }},
        {"setAntiAliasing", [] { vexl::setAntiAliasing(true); }},
        {"getCanvasWidth", [] { vexl::getCanvasWidth(); }},
        {"getScreenSize", [] { vexl::getScreenSize(); }},
        {"setTitle", [] { vexl::setTitle("x"); }},
        {"setIcon", [] { vexl::setIcon("x.png"); }},
        {"drawRect", [] { vexl::drawRect(0, 0, 1, 1); }},
        {"drawCircle", [] { vexl::drawCircle({0, 0}, 1, 0); }},
        {"readPixel", [&] { vexl::readPixel(0, 0, r, g, b); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), kNoWindow) << name;
        }
    }
}

TEST_F(WindowTest, ShowingAgainTearsDownFirstAndKeepsTheHiddenCursor) {
    int teardowns = 0;
    // The hook outlives this test, so it reaches the count through a static pointer instead of
    // capturing a local, and it is registered once even when the test is repeated.
    static int* counter = nullptr;
    counter = &teardowns;
    static bool registered = false;
    if (!registered) {
        vexl::addWindowTeardownHook([] {
            if (counter != nullptr) {
                ++*counter;
            }
        });
        registered = true;
    }
    open(200, 100);
    vexl::windowPointer->setMouseVisible(false);
    open(300, 150);
    EXPECT_EQ(teardowns, 2) << "once for the first window, once when the second found none";
    EXPECT_FALSE(vexl::windowPointer->isMouseVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(vexl::windowPointer->getWidth(), 300);
    vexl::windowPointer->setMouseVisible(true);
    // teardowns is about to go out of scope, and TearDown's destroyWindow can still run the hook;
    // the null pointer makes it do nothing.
    counter = nullptr;
}

// Once the program quits nothing is shown again, and the X server is asked
// nothing: a request may wait for whatever the server does for others
// meanwhile (another program's flood of resizes). A frame's presentation asks
// for the window's size and waits for the picture to be taken, and a cursor
// change makes requests too (the first one several round trips). One made
// while quitting is given to SDL once the quit is cancelled.
TEST_F(WindowTest, OnceQuittingNeitherAFrameNorACursorChangeAsksTheXServerAnything) {
    open(200, 100);
    SDL_Window* window = vexl::windowPointer->sdl->window;
    // Returns how far requestsMade advances for this window while the call runs, so a call that
    // sends nothing gives 0.
    const auto requestsOf = [window](const std::function<void()>& call) {
        const unsigned long before = requestsMade(window);
        call();
        return requestsMade(window) - before;
    };
    vexl::setMouseVisible(true);
    // A control: an ordinary frame has to raise the count, or the zeros expected below would prove
    // nothing.
    ASSERT_GT(requestsOf([] { vexl::swapBuffers(); }), 0u) << "the count misses a frame's requests";

    vexl::quit(); // as the window's close does
    EXPECT_EQ(requestsOf([] { vexl::setMouseVisible(false); }), 0u) << "after the close";
    // vexl records the new state at once while SDL still reports the cursor as shown; cancelQuit
    // then passes the hidden state on.
    EXPECT_FALSE(vexl::isMouseVisible());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    vexl::cancelQuit();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "not given to SDL once the quit was cancelled";

    {
        vexl::App app("quit test");
        // SIGTERM's default action would end the test process, so the App has to exist first.
        // raise returns after the handler has run, so the next line already sees the quit.
        std::raise(SIGTERM);
        EXPECT_EQ(requestsOf([] { vexl::swapBuffers(); }), 0u) << "after a quit signal";
        EXPECT_EQ(requestsOf([] { vexl::setMouseVisible(true); }), 0u) << "after a quit signal";
    }
    vexl::setMouseVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, DesktopSizedFullscreenUsesTheDesktopMode) {
    const int w = vexl::getDesktopWidth();
    const int h = vexl::getDesktopHeight();
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    vexl::showWindow("full", w, h, true, kWide, kWide);
    const Uint32 flags = SDL_GetWindowFlags(vexl::windowPointer->sdl->window);
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so the whole mask is
    // compared; a non-zero test would also accept a fullscreen that switches the display mode.
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_TRUE(vexl::windowPointer->isFullscreen());
}

TEST_F(WindowTest, FailedContextCreationThrowsWithSdlsText) {
    vexl::initSdl(); // initialising the video subsystem resets the attributes
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 9);
    try {
        open(200, 100);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STRNE(e.what(), "");
    }
    // Without the reset the next window would ask for the same impossible version and fail too.
    SDL_GL_ResetAttributes();
    EXPECT_FALSE(vexl::windowPointer);
    EXPECT_NO_THROW(open(200, 100));
}

TEST_F(WindowTest, ProgramsOutlivingTheContextDoNotCallIntoGl) {
    open(200, 100);
    auto vertex = std::make_unique<vexl::Shader>("#version 300 es\nin mediump vec2 position;\n"
                                                 "uniform mediump mat4 projection;\n"
                                                 "void main() { gl_Position = projection * vec4(position, 0, 1); }",
                                                 vexl::Shader::Vertex);
    vexl::destroyWindow();
    // The destructor runs with no current context, where a GL call is undefined, so it has to skip
    // deleting the shader.
    EXPECT_NO_FATAL_FAILURE(vertex.reset());
}

// Another program destroying the window (xdotool windowclose): the next swap
// or the next look at the events takes it as the window's loss, and nothing
// drawn, swapped or released afterwards raises an X error, which would end
// the process. With an App, the next input update asks to quit.
TEST_F(WindowTest, AWindowDestroyedByAnotherProgramIsTakenAsLostWithoutAnXError) {
    for (const bool bySwap : {true, false}) {
        SCOPED_TRACE(bySwap ? "found by the swap" : "found among the events");
        open(200, 100);
        ASSERT_FALSE(vexl::windowDestroyed());
        destroyFromAnotherClient(vexl::windowPointer->sdl->window);
        if (bySwap) {
            vexl::swapBuffers();
        } else {
            // The notice arrives asynchronously, so this waits up to 200 * 10 ms = 2 s. Pumping is
            // enough for vexl to learn of it; no event is taken from the queue here.
            for (int i = 0; i < 200 && !vexl::windowDestroyed(); ++i) {
                SDL_Delay(10);
                SDL_PumpEvents();
            }
        }
        EXPECT_TRUE(vexl::windowDestroyed());
        {
            vexl::App app("test");
            vexl::updateInput();
            EXPECT_FALSE(vexl::running());
        }
        vexl::drawRect(0, 0, 10, 10);
        vexl::swapBuffers();
        vexl::destroyWindow();
    }
    open(200, 100);
    EXPECT_FALSE(vexl::windowDestroyed()) << "a new window is not lost";
    vexl::swapBuffers();
}

TEST(WindowExit, ProcessExitTakesTheWindowDownBeforeSdl) {
    // The threadsafe style starts the test binary afresh for the child, so SDL and the X
    // connection are set up there and not inherited through a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 shows that std::exit ran to its end: a crash or X error in the exit handlers or
    // static destructors would end the child differently.
    EXPECT_EXIT(
        {
            // Made before SDL, so destroyed after the exit handler took the context away.
            static std::unique_ptr<vexl::Shader> leftOver;
            vexl::showWindow("exit", 200, 100, false, kWide, kWide);
            leftOver = std::make_unique<vexl::Shader>("#version 300 es\nvoid main() { gl_Position = vec4(0); }",
                                                      vexl::Shader::Vertex);
            vexl::drawRect(0, 0, 10, 10);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

// The start-up order of the game: the desktop size first, then the window;
// then a texture, which registers a tear-down hook, and the exit.
[[noreturn]] void exitAfterTheDesktopSizeAndATexture() {
    const int width = vexl::getDesktopWidth();
    vexl::showWindow("exit", 200, 100, false, kWide, kWide);
    const unsigned char pixel[4] = {255, 0, 0, 255};
    // Static, because std::exit does not unwind the stack: a local texture would not be destroyed,
    // whereas this one is released during the exit.
    static std::unique_ptr<vexl::Texture> texture;
    texture = std::make_unique<vexl::Texture>(1.0f, 1.0f, 1, 1, nullptr, GL_RGBA, pixel);
    std::exit(width > 0 ? 3 : 4);
}

TEST(WindowExit, DesktopSizeAskedBeforeTheWindowStillExitsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitAfterTheDesktopSizeAndATexture(), ::testing::ExitedWithCode(3), "");
}

// --- shaders -------------------------------------------------------------

const char* const kVertex = "#version 300 es\n"
                            "in mediump vec2 position;\n"
                            "uniform highp mat3 modelview;\n"
                            "uniform mediump mat4 projection;\n"
                            "void main() {\n"
                            "  vec3 t = modelview * vec3(position, 1);\n"
                            "  gl_Position = projection * vec4(t.x, t.y, 0, 1);\n"
                            "}";
// The lowp qualifiers are required: fragment shaders in GLSL ES have no default precision for
// floats.
const char* const kFragment = "#version 300 es\n"
                              "uniform lowp vec4 color;\n"
                              "out lowp vec4 outColor;\n"
                              "void main() { outColor = color; }";

TEST_F(WindowTest, CompileAndLinkErrorsCarryTheLog) {
    open(200, 100);
    try {
        vexl::Shader broken("#version 300 es\nvoid main() { this is not glsl; }", vexl::Shader::Vertex);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("error"), std::string::npos) << e.what();
    }
    const vexl::Shader vertex(kVertex, vexl::Shader::Vertex);
    // Compiles on its own, but reads an input that kVertex does not write, so the fault shows up
    // at link time.
    const vexl::Shader needsInput("#version 300 es\nin lowp vec4 notWritten;\nout lowp vec4 outColor;\n"
                                  "void main() { outColor = notWritten; }",
                                  vexl::Shader::Fragment);
    try {
        vexl::ShaderProgram program(vertex, needsInput);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
}

TEST_F(WindowTest, ContextsOfOneProgramNestAndASecondProgramThrows) {
    open(200, 100);
    const vexl::Shader vertex(kVertex, vexl::Shader::Vertex);
    const vexl::Shader fragment(kFragment, vexl::Shader::Fragment);
    const vexl::ShaderProgram a(vertex, fragment);
    const vexl::ShaderProgram b(vertex, fragment);
    // The projection is uploaded at link time.
    std::array<float, 16> uploaded{};
    glGetUniformfv(a.get(), a.getUniformLocation("projection"), uploaded.data());
    // The projection maps the 200 x 100 window to GL's range of -1 to 1, hence 2 / width and 2 /
    // height on the diagonal; the minus sign makes y grow downwards.
    EXPECT_FLOAT_EQ(uploaded[0], 2.0f / 200);
    EXPECT_FLOAT_EQ(uploaded[5], -2.0f / 100);

    GLint bound = 0;
    {
        const auto outer = a.use();
        EXPECT_EQ(vexl::ShaderProgram::useCount(), 1);
        {
            const auto inner = a.use();
            EXPECT_EQ(vexl::ShaderProgram::useCount(), 2);
            try {
                // The refusal must not disturb the count: it is still 2 afterwards, and a stays
                // bound.
                const auto other = b.use();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "A different ShaderProgram is already in use.");
            }
            EXPECT_EQ(vexl::ShaderProgram::useCount(), 2);
        }
        EXPECT_EQ(vexl::ShaderProgram::useCount(), 1);
        glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), a.get());
    }
    EXPECT_EQ(vexl::ShaderProgram::useCount(), 0);
    {
        const auto context = b.use();
    }
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), b.get()) << "closing the last context leaves the program bound";
}

// --- icons and anti-aliasing ----------------------------------------------

std::filesystem::path scratchDir() {
    // The process id keeps simultaneous test runs out of each other's files. Repeated calls return
    // the same directory, since creating an existing one is no error.
    auto dir = std::filesystem::temp_directory_path() / ("vexl-window-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string writePng(const std::string& name, png_uint_32 format, const std::vector<unsigned char>& pixels,
                     int width, int height) {
    const std::string path = (scratchDir() / name).string();
    // libpng's simplified API requires the struct to be zeroed before version is set. The row
    // stride of 0 passed below means tightly packed rows, so pixels has to hold width * height *
    // channels bytes.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
    return path;
}

std::vector<unsigned long> windowIcon() { return readWindowIcon(vexl::windowPointer->sdl->window); }

TEST_F(WindowTest, IconsFromRgbRgbaAndGreyPngs) {
    open(200, 100);
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<unsigned char> pixels; // 2 x 1
        unsigned long firstArgb;
        unsigned long secondArgb;
    };
    // The icon property holds ARGB. The first RGBA pixel, 0, 255, 0 with alpha 128, becomes
    // 0x8000FF00; grey 200 is 0xC8 and fills all three colours, with alpha 255 where the file has
    // none.
    const Case cases[] = {
        {"rgb.png", PNG_FORMAT_RGB, {255, 0, 0, 0, 0, 255}, 0xFFFF0000ul, 0xFF0000FFul},
        {"rgba.png", PNG_FORMAT_RGBA, {0, 255, 0, 128, 10, 20, 30, 255}, 0x8000FF00ul, 0xFF0A141Eul},
        {"grey.png", PNG_FORMAT_GRAY, {200, 50}, 0xFFC8C8C8ul, 0xFF323232ul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexl::setIcon(writePng(c.name, c.format, c.pixels, 2, 1));
        const auto icon = windowIcon();
        ASSERT_EQ(icon.size(), 4u);
        EXPECT_EQ(icon[0], 2u);
        EXPECT_EQ(icon[1], 1u);
        // An unsigned long has 64 bits on 64-bit Linux while a property item has 32, so just the
        // low half is compared.
        EXPECT_EQ(icon[2] & 0xFFFFFFFFul, c.firstArgb);
        EXPECT_EQ(icon[3] & 0xFFFFFFFFul, c.secondArgb);
    }
}

TEST_F(WindowTest, IconErrorsNameTheFault) {
    open(200, 100);
    const auto dir = scratchDir();
    const std::string good = writePng("good.png", PNG_FORMAT_RGB, std::vector<unsigned char>(3 * 16 * 16, 7), 16, 16);
    std::ofstream(dir / "text.png") << "not an image at all";
    // Two bytes, fewer than the eight of a PNG signature. The hex escape ends at 89 because P is
    // no hex digit.
    std::ofstream(dir / "short.png") << "\x89P";
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first 40 bytes hold the 8-byte signature, the 25-byte header chunk and 7 bytes of
        // what follows, so the signature passes and the reading fails later.
        std::ofstream(dir / "truncated.png", std::ios::binary) << bytes.substr(0, 40);
    }
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "missing.png").string(), "File not found: " + (dir / "missing.png").string()},
        {(dir / "text.png").string(), "Error reading signature bytes."},
        {(dir / "short.png").string(), "Error reading signature bytes."},
        {(dir / "truncated.png").string(), "Error reading file."},
    };
    for (const auto& [file, message] : cases) {
        try {
            vexl::setIcon(file);
            ADD_FAILURE() << file << " did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    EXPECT_TRUE(vexl::windowPointer);
}

// 2048 by 2048 is a few bytes more than one request to the X server carries
// (16 MiB): the icon is halved, each pixel the mean of the four it stands for,
// their colours weighted by their alpha.
TEST_F(WindowTest, AnIconLargerThanTheXServerTakesIsHalvedUntilItFits) {
    open(200, 100);
    constexpr int side = 2048;
    // Each 2 by 2 block: opaque red, clear green; half-clear blue, opaque white.
    const std::array<std::array<unsigned char, 4>, 4> block{{{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 128},
                                                             {255, 255, 255, 255}}};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto& pixel = block[static_cast<std::size_t>((y % 2) * 2 + x % 2)];
            std::copy(pixel.begin(), pixel.end(), pixels.begin() + (static_cast<std::ptrdiff_t>(y) * side + x) * 4);
        }
    }
    vexl::setIcon(writePng("large.png", PNG_FORMAT_RGBA, pixels, side, side));
    const auto icon = windowIcon();
    // One halving is enough: 1024 x 1024 pixels of 4 bytes are 4 MiB.
    ASSERT_EQ(icon.size(), 2u + 1024u * 1024u);
    EXPECT_EQ(icon[0], 1024u);
    EXPECT_EQ(icon[1], 1024u);
    // Weights 255 + 0 + 128 + 255 = 638: red (2 * 255 * 255) / 638, green
    // 255 * 255 / 638, blue (128 + 255) * 255 / 638, alpha 638 / 4, rounded.
    for (const std::size_t at : {std::size_t{2}, icon.size() - 1}) {
        // 203.8, 101.9, 153.1 and 159.5 round to 0xCC, 0x66, 0x99 and 0xA0. The clear green pixel
        // has weight 0, so its colour does not bleed in.
        EXPECT_EQ(icon[at] & 0xFFFFFFFFul, 0xA0CC6699ul) << at;
    }
}

TEST_F(WindowTest, AntiAliasingFallsBackWhenMultisamplingIsUnavailable) {
    open(200, 100);
    ASSERT_TRUE(vexl::windowPointer->multisample);
    vexl::setAntiAliasing(false);
    EXPECT_FALSE(vexl::getAntiAliasing());
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), GL_FALSE);
    vexl::setAntiAliasing(true);
    EXPECT_TRUE(vexl::getAntiAliasing());
    EXPECT_EQ(glIsEnabled(GL_MULTISAMPLE), GL_TRUE);

    // No visual offers this many samples: the window is made without multisampling.
    vexl::detail::multisampleSamples = 64;
    open(200, 100);
    // Put back as soon as the window is made, since later windows, in other tests too, ask for
    // this count.
    vexl::detail::multisampleSamples = 4;
    EXPECT_FALSE(vexl::windowPointer->multisample);
    EXPECT_FALSE(vexl::getAntiAliasing());
    vexl::setAntiAliasing(true);
    EXPECT_FALSE(vexl::getAntiAliasing());
    EXPECT_EQ(canvasPixel(10, 10), kWhite) << "the fall-back window still draws";

    // The setting outlives the window: the next one starts without anti-aliasing.
    open(200, 100);
    EXPECT_TRUE(vexl::windowPointer->multisample);
    EXPECT_FALSE(vexl::getAntiAliasing());
    // Left on, because the setting would otherwise carry over into later tests.
    vexl::setAntiAliasing(true);
    EXPECT_TRUE(vexl::getAntiAliasing());
}

} // namespace
