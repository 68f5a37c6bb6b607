#pragma once

#include "vexl/platform.h"
#include "vexl/vec2.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vexl {

class Job;
class Work;
class FontImpl;

// The one window with its OpenGL context, loop state and input state. Only
// vexl::showWindow creates it; everything else reaches it through vexl::windowPointer.
class Window {
public:
    // The SDL window and its GL context; destroying it deletes the context first.
    struct Sdl {
        SDL_Window* window = nullptr;
        SDL_GLContext context = nullptr;
        std::int64_t fingerId = 0;
        bool fingerDown = false;
        Sdl() = default;
        Sdl(const Sdl&) = delete;
        Sdl& operator=(const Sdl&) = delete;
        ~Sdl();
    };

    // Sizes in pixels; aspect ratios as (numerator, denominator). Throws
    // std::runtime_error with SDL's text when no window or GL context can be made.
    Window(const std::string& title, int width, int height, bool fullscreen,
           std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setTitle(const std::string& title);
    void setFullscreen(bool fullscreen);
    bool isFullscreen() const { return fullscreen; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    void swapBuffers();
    // Sets the window icon from a PNG file (name used as given, no asset prefix).
    void SetIcon(const std::string& filename);

    void calculateCanvasSize(std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio);
    int getCanvasWidth() const { return canvasWidth; }
    int getCanvasHeight() const { return canvasHeight; }

    // The shared vertex arrays of the primitive shapes and the stream buffer.
    void initGlObjects();
    // Virtual units under the current modelview, in the drawing colour.
    void drawRect(Vec2 position, Vec2 size);
    void drawLine(Vec2 start, Vec2 end);
    void drawTriangle(Vec2 a, Vec2 b, Vec2 c);
    // Angle 0 points up, angles grow clockwise; the wedge from 0 to startAngle stays empty.
    void drawEllipse(Vec2 position, Vec2 radii, float startAngle);

    void setMouseVisible(bool visible);
    bool isMouseVisible() const { return mouseVisible; }

    // The font table: the face of the current file at the current size is
    // loaded on first use. Positions and widths in virtual units.
    // Makes filename current, loading it at the current size when needed;
    // a failing load throws and leaves the current file unchanged.
    void setFont(const std::string& filename);
    std::shared_ptr<FontImpl> getFontImpl();
    void print(const std::string& text, int x, int y);
    double getTextWidth(const std::string& text);
    int getLineHeight();  // pixels
    void setLineHeight(int pixels);
    void setFontByName(const std::string& name);
    // On failure the old size stays and a plain std::exception is thrown.
    void setFontSize(int size);

    // Fields, in the order their destruction relies on: the SDL part (and with it
    // the GL context) goes last.
    std::unique_ptr<Sdl> sdl;
    GLuint lineVertexArray = 0;
    GLuint squareVertexArray = 0;
    double timePerStep = 1.0 / 60.0;       // seconds
    unsigned maxStepsPerFrame = 3;
    bool running = true;
    bool fullscreen;
    bool mouseVisible = true;
    bool relativeMouseMode = false;
    bool anyKeyPressed = false;
    bool multisample = true;
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mousePressed{};
    std::map<int, bool> keyDown;            // by SDL key code
    std::map<int, bool> keyPressed;
    std::map<std::string, bool> keyDownByName;
    std::map<std::string, bool> keyPressedByName;
    std::deque<bool*> flagsToClear;
    int mouseX = 0;                         // window pixels (motion sum in relative mode)
    int mouseY = 0;
    int fontSize = 12;
    int width;                              // window pixels
    int height;
    std::string textInput;                  // UTF-8 typed during the current step
    int canvasWidth = -1;                   // pixels
    int canvasHeight = -1;
    double mouseWheel = 0.0;
    std::string fontName = getFontFileByName("Arial");
    std::shared_ptr<Work> currentWork;
    bool changeWork = false;
    std::shared_ptr<Work> nextWork;
    std::vector<std::shared_ptr<Job>> jobs;
    unsigned stepsPerFrame = 1;
    double sleepPerFrame = 0.0;             // seconds
    double sleepCorrectionFactor = 1.0;
    double timeSleptSinceLastCheck = 0.0;   // seconds
    unsigned previousStepsPerFrame = 1;
    double maxFPS = 300.0;
    unsigned numberOfChecks = 0;
    std::function<void()> controllerChangedCallback;
    bool multitouch = false;
    std::map<int, std::map<std::string, std::shared_ptr<FontImpl>>> fonts;  // size -> file -> face
    std::vector<std::function<void()>> updateInputCallbacks;

private:
    void createWindowAndContext(const std::string& title, Uint32 flags);
};

// Holder of the one window; every framework function that needs the window goes
// through operator->, which throws std::runtime_error
// "Window hasn't been created yet. Use vexl::showWindow." when there is none.
class WindowPointer {
public:
    WindowPointer() = default;
    ~WindowPointer();
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    Window* operator->() const;
    explicit operator bool() const { return window_ != nullptr; }
    void throwIfNull() const;
    // Takes ownership; only called while the holder is empty.
    void set(Window* window);
    Window* get() const { return window_; }
    // Destroys the window, if any, and leaves the holder empty.
    void reset();

private:
    Window* window_ = nullptr;
};

extern WindowPointer windowPointer;

// Destroys any window, then opens a new one (sizes in pixels, aspect ratios as
// (numerator, denominator)). Throws "Width Is 0" / "Height Is 0" for a zero size.
// The cursor visibility carries over from the previous window.
void showWindow(const std::string& title, int width, int height, bool fullscreen,
                std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio);
// Frees the framework's GL programs and caches, then the window and its context.
// Never throws for a missing window.
void destroyWindow();
void setTitle(const std::string& title);
void setIcon(const std::string& filename);
// Size of display 0 in pixels; initialises SDL when needed, needs no window.
int getDesktopWidth();
int getDesktopHeight();
// SDL's video, game-controller and haptic subsystems, once per process. Throws
// std::runtime_error with SDL's text on failure (the next call tries again).
void initSdl();

// Runs while vexl::destroyWindow tears a window down, after the plain-colour
// program is freed and before the window and its GL context go: owners of GL
// caches (sprites, textures) register the function that empties them.
void addWindowTeardownHook(std::function<void()> hook);

} // namespace vexl
