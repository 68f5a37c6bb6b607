#pragma once

#include "vexl/frame_limiter.h"
#include "vexl/input.h"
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
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vexl {

class Job;
class Work;
class FontImpl;
namespace detail {
class WindowSizeGuard;
} // namespace detail

// The one window with its OpenGL context, loop state and input state. Only
// vexl::showWindow creates it; everything else reaches it through vexl::windowPointer.
class Window {
public:
    // The SDL window and its GL context; destroying it deletes the context first.
    struct Sdl {
        SDL_Window* window = nullptr;
        // Bounds the window's size for the GL, from right after the window is made.
        std::unique_ptr<detail::WindowSizeGuard> sizeGuard;
        SDL_GLContext context = nullptr;
        std::int64_t fingerId = 0;
        bool fingerDown = false;
        // Set once made, not for a failed attempt: its destruction is the window's release.
        bool made = false;
        Sdl() = default;
        Sdl(const Sdl&) = delete;
        Sdl& operator=(const Sdl&) = delete;
        ~Sdl();
    };

    // Sizes in pixels; aspect ratios as (numerator, denominator). A size beyond
    // what SDL and the GL take is cut to it, and the window is then not
    // fullscreen. Throws std::runtime_error with SDL's text when no window or
    // GL context can be made.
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

    // Main loop: steps and draws the work and the jobs until the running flag is
    // cleared; the current work is released whenever the loop is left. A frame
    // whose steps met a quit signal is neither drawn nor presented.
    void mainLoop();
    // One frame's scheduling (re-measure, sleep) and its fixed steps.
    void stepFrame();
    // Draws the current work, then the jobs in the order they were added.
    void draw();
    // Current at once when none is; otherwise switched at the end of the next step.
    void setWork(std::shared_ptr<Work> work);
    std::shared_ptr<Work> getWork() const { return currentWork; }
    void addJob(std::shared_ptr<Job> job);
    void setStepsPerSecond(unsigned steps) { limiter.setStepsPerSecond(steps); }
    unsigned getStepsPerSecond() const { return limiter.getStepsPerSecond(); }
    void resetFrameLimiter() { limiter.reset(); }
    void quit() { running = false; }
    // Gives SDL a cursor change made while quitting.
    void cancelQuit();

    // Input: clears what lasts one step, then applies the releases held back by
    // the last update and SDL's queued events.
    void clearStepInput();
    void updateInput();
    // Whether the window's close waits in SDL's queue for the next input update.
    // Looks at the queue at most every closeCheckInterval seconds, so a loop may
    // ask at every turn.
    bool closeWaiting();
    // Applies one SDL event to the input state. A key or mouse button released in
    // the update that pressed it stays down and pressed until the next update, so
    // no step misses the press.
    void handleEvent(const SDL_Event& event);
    bool keyDown(keyboard::Key key);
    bool keyDown(const std::string& name);
    bool keyPressed(keyboard::Key key);
    bool keyPressed(const std::string& name);
    void setKeyPressed(keyboard::Key key, bool value);
    void setKeyPressed(const std::string& name, bool value);
    // Buttons above Right throw std::out_of_range.
    bool mouseDown(mouse::Button button) const;
    bool mousePressed(mouse::Button button);
    void setMouseDown(mouse::Button button, bool value);
    void setMousePressed(mouse::Button button, bool value);
    // Pixels from the canvas's top-left corner (the motion sum in relative mode).
    int getMouseX() const;
    int getMouseY() const;
    // Warps the pointer to window pixels.
    void setMouse(int x, int y);
    // Throws std::runtime_error "Relative mouse mode not supported." when SDL refuses.
    void setRelativeMouseMode(bool relative);
    bool getRelativeMouseMode() const { return relativeMouseMode; }
    void setMouseVisible(bool visible);
    bool isMouseVisible() const { return mouseVisible; }
    void addUpdateInputCallback(std::function<void()> callback);
    // A controller input that went down during the current update, even if it is
    // up again: the controllers read it as held for this step.
    enum class ControllerInput : int { controllerButton, joystickButton, hatBit };
    bool controllerPressSeen(SDL_JoystickID device, ControllerInput kind, int index) const;
    void setControllerChangedCallback(std::function<void()> callback);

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
    // Step length, steps per frame and the rest of the scheduler's state.
    FrameLimiter limiter;
    bool running = true;
    static constexpr double closeCheckInterval = 0.01;
    double lastCloseCheck = -closeCheckInterval;
    bool closeSeen = false; // by closeWaiting, until the next input update takes it
    bool fullscreen;
    bool mouseVisible = true;
    bool cursorBehind = false; // mouseVisible changed while quitting, not yet given to SDL
    bool relativeMouseMode = false;
    bool anyKeyPressed = false;
    bool multisample = true;
    std::array<bool, 3> mouseButtonsDown{};
    std::array<bool, 3> mouseButtonsPressed{};
    std::map<int, bool> keysDown;           // by SDL key code
    std::map<int, bool> keysPressed;
    std::map<std::string, bool> keyDownByName;
    std::map<std::string, bool> keyPressedByName;
    std::deque<bool*> flagsToClear;
    // Presses seen by the current update, and the releases held back for the next.
    std::set<int> keysPressedThisUpdate;     // by SDL key code
    std::array<bool, 3> mouseButtonsPressedThisUpdate{};
    std::map<int, SDL_Event> heldKeyReleases;
    enum class HeldRelease : int { none, button, finger };
    std::array<HeldRelease, 3> heldMouseReleases{};
    std::set<std::tuple<SDL_JoystickID, ControllerInput, int>> controllerPressesThisUpdate;
    // Every button press and release of this update, in arrival order.
    std::vector<MouseButtonEvent> mouseButtonEvents;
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
    std::function<void()> controllerChangedCallback;
    bool multitouch = false;
    std::map<int, std::map<std::string, std::shared_ptr<FontImpl>>> fonts;  // size -> file -> face
    std::vector<std::function<void()>> updateInputCallbacks;
    // The loop's clock and sleep; tests put simulated ones here.
    FrameLimiter::Clock clock = FrameLimiter::systemClock();
    FrameLimiter::Sleep sleep = FrameLimiter::systemSleep();

private:
    void pressMouseButton(std::size_t button);
    void handleMouseButtonUp(std::size_t button, HeldRelease kind);
    void releaseMouseButton(std::size_t button, HeldRelease kind);
    void drawNoWorkMessage();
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
// Thrown by initSdl when no display can show a window.
class NoDisplay : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SDL's video, game-controller and haptic subsystems, once per process. Throws
// std::runtime_error with SDL's text on failure (the next call tries again), and
// NoDisplay when SDL found no display and fell back to a driver that shows
// nothing (offscreen, dummy) that SDL_VIDEODRIVER did not ask for by name.
void initSdl();

// Runs while vexl::destroyWindow tears a window down, after the plain-colour
// program is freed and before the window and its GL context go: owners of GL
// caches (sprites, textures) register the function that empties them.
void addWindowTeardownHook(std::function<void()> hook);

} // namespace vexl
