#include "vexl/window.h"

#include "vexl/app.h"
#include "vexl/drawing_state.h"
#include "vexl/finally.h"
#include "vexl/image_decoders.h"
#include "vexl/opengl.h"

#include "platform_display.h"
#include "presentable_size.h"
#include "window_size_guard.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace vexl {

WindowPointer windowPointer;

namespace detail {
// Samples asked for while multisampling is wanted; tests raise it to force the fall-back.
int multisampleSamples = 4;
} // namespace detail

namespace {

bool sdlInitialised = false;
// Never destroyed: the exit handler walks it, and it may have been made after
// that handler was registered (the desktop size can be asked before any window).
std::vector<std::function<void()>>& teardownHooks() {
    static auto* hooks = new std::vector<std::function<void()>>();
    return *hooks;
}

// The window and its GL objects go before SDL itself, whatever order the
// process's static objects are destroyed in.
void shutDownAtExit() {
    destroyWindow();
    // SDL's shut-down would wait for a lost server's answers forever.
    if (!displayLost()) {
        SDL_Quit();
    }
}

// Drivers SDL falls back to when no display answers: a game on them runs
// unseen. They count only when asked for by name (SDL_VIDEODRIVER).
bool showsNothing(const std::string& driver) {
    if (driver != "offscreen" && driver != "dummy") {
        return false;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string names = asked != nullptr ? asked : "";
    std::replace(names.begin(), names.end(), ',', ' ');
    std::istringstream list(names);
    for (std::string name; list >> name;) {
        if (SDL_strcasecmp(name.c_str(), driver.c_str()) == 0) {
            return false;
        }
    }
    return true;
}

// Names the display that did not answer, else what SDL said.
std::string noDisplayText(const std::string& sdlError) {
    const char* display = std::getenv("DISPLAY");
    std::string cause;
    if (display != nullptr && *display != '\0') {
        cause = std::string("the X display \"") + display + "\" cannot be opened; ";
    } else if (!sdlError.empty()) {
        cause = sdlError + "; ";
    }
    return "No display: " + cause + "set DISPLAY or start the game from a desktop session.";
}

// SDL refuses to make a window with a side beyond this.
constexpr int largestWindowSide = 16384;

SDL_DisplayMode desktopMode() {
    initSdl();
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        throw std::runtime_error(SDL_GetError());
    }
    return mode;
}

} // namespace

Window::Sdl::~Sdl() {
    if (made) {
        detail::beginWindowRelease();
    }
    // Taking the window down waits for the server to confirm it; a lost server never does.
    if (displayLost()) {
        return;
    }
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
    }
    // The guard goes with the window: another program's resizes until then
    // are still cut to the bound. Its requests about a window that is gone
    // fail on its own connection, which drops their errors.
    if (window != nullptr) {
        detail::unwatchWindow();
        SDL_DestroyWindow(window);
        detail::settleWindowRelease();
    }
    sizeGuard.reset();
}

// A side beyond what SDL makes (a screen of several monitors side by side may
// be wider) is cut to it. A window so cut cannot cover its screen, so it is
// made as a window of that size rather than a fullscreen one, which SDL would
// size as the screen; the GL's bound, known once its context is, may cut it
// again.
Window::Window(const std::string& title, int askedWidth, int askedHeight, bool fullscreen,
               std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio)
    : sdl(std::make_unique<Sdl>()), fullscreen(fullscreen), width(std::min(askedWidth, largestWindowSide)),
      height(std::min(askedHeight, largestWindowSide)) {
    initSdl();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (width != askedWidth || height != askedHeight) {
        this->fullscreen = false;
    } else if (fullscreen) {
        const SDL_DisplayMode mode = desktopMode();
        flags |= (width == mode.w && height == mode.h) ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
    }
    createWindowAndContext(title, flags);
    sdl->made = true;
    std::array<int, 2> largestViewport{};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largestViewport.data());
    sdl->sizeGuard->setLargestViewport(largestViewport);
    std::tie(width, height) = detail::presentableWithin(width, height, largestViewport);
    detail::watchDisplay(sdl->window);
    calculateCanvasSize(minAspectRatio, maxAspectRatio);
    initOpenGl(width, height, canvasWidth, canvasHeight);
}

void Window::createWindowAndContext(const std::string& title, Uint32 flags) {
    const auto attempt = [&] {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisample ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisample ? detail::multisampleSamples : 0);
        sdl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
        if (sdl->window == nullptr) {
            return false;
        }
        sdl->sizeGuard = std::make_unique<detail::WindowSizeGuard>(sdl->window);
        sdl->context = SDL_GL_CreateContext(sdl->window);
        if (sdl->context == nullptr) {
            return false;
        }
        int samples = 0;
        return !multisample || SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) == 0;
    };
    if (attempt()) {
        return;
    }
    // Without multisampling, once more; a second failure leaves no window behind.
    sdl = std::make_unique<Sdl>();
    multisample = false;
    if (!attempt()) {
        const std::string error = SDL_GetError();
        sdl = std::make_unique<Sdl>();
        throw std::runtime_error(error);
    }
}

namespace detail {
extern GLuint streamVertexArray;
extern GLuint streamBuffer;
} // namespace detail

// The context takes every GL object with it; the stream names must not outlive it.
Window::~Window() {
    detail::streamVertexArray = 0;
    detail::streamBuffer = 0;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(sdl->window, title.c_str()); }

void Window::setFullscreen(bool value) {
    SDL_SetWindowFullscreen(sdl->window, value ? SDL_WINDOW_FULLSCREEN : 0);
    fullscreen = value;
}

// Once a quit signal came nothing is shown again. A frame's presentation asks
// the X server for the window's size and waits for the picture to be taken:
// round trips, which wait for whatever the server does for others meanwhile
// (another program's flood of resizes).
void Window::swapBuffers() {
    if (!App::quitSignalled() && detail::windowPresentable()) {
        SDL_GL_SwapWindow(sdl->window);
    }
}

// SDL's first cursor change on a connection reads the cursor theme and asks
// the X server about its Render extension, round trips as above. Once the
// program quits nothing is shown again: the change waits for a cancelled quit.
void Window::setMouseVisible(bool visible) {
    mouseVisible = visible;
    cursorBehind = !running || App::quitSignalled();
    if (!cursorBehind) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

void Window::cancelQuit() {
    running = true;
    if (cursorBehind) {
        setMouseVisible(mouseVisible);
    }
}

void Window::calculateCanvasSize(std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio) {
    std::tie(canvasWidth, canvasHeight) = canvasSize(width, height, minAspectRatio, maxAspectRatio);
}

namespace {

// Each pixel the mean of the up to four it stands for, their colours weighted
// by their alpha, so that clear pixels lend the edge no colour.
DecodedImage halved(const DecodedImage& image) {
    DecodedImage half;
    half.format = image.format;
    half.width = (image.width + 1) / 2;
    half.height = (image.height + 1) / 2;
    const int channels = image.channels();
    const bool alpha = channels == 4;
    half.pixels.resize(half.rowBytes() * static_cast<std::size_t>(half.height));
    unsigned char* out = half.pixels.data();
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x, out += channels) {
            unsigned sums[3] = {};
            unsigned weights = 0;
            unsigned count = 0;
            for (int sy = 2 * y; sy < std::min(2 * y + 2, image.height); ++sy) {
                for (int sx = 2 * x; sx < std::min(2 * x + 2, image.width); ++sx) {
                    const unsigned char* in = image.row(sy) + static_cast<std::ptrdiff_t>(sx) * channels;
                    const unsigned weight = alpha ? in[3] : 1u;
                    for (int c = 0; c < 3; ++c) {
                        sums[c] += in[c] * weight;
                    }
                    weights += weight;
                    ++count;
                }
            }
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<unsigned char>(weights == 0 ? 0 : (sums[c] + weights / 2) / weights);
            }
            if (alpha) {
                out[3] = static_cast<unsigned char>((weights + count / 2) / count);
            }
        }
    }
    return half;
}

// The icon's errors are the PNG decoder's own texts, without the file name the
// decoder adds to every one of them.
DecodedImage decodeIcon(const std::string& filename, std::FILE* file) {
    try {
        return decodePNG(filename, file);
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        const std::string named = " (" + filename + ")";
        if (message.ends_with(named)) {
            message.erase(message.size() - named.size());
        }
        throw std::runtime_error(message);
    }
}

} // namespace

void Window::SetIcon(const std::string& filename) {
    FILE* file = std::fopen(filename.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("File not found: " + filename);
    }
    const Finally closeFile([file] { std::fclose(file); });
    DecodedImage image = decodeIcon(filename, file);
    // The window system takes the icon in one request, which has a largest size.
    const std::size_t largest = detail::largestIconPixels();
    while (static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) > largest &&
           (image.width > 1 || image.height > 1)) {
        image = halved(image);
    }
    // Xlib would spin on a dead connection sending it.
    if (displayLost()) {
        return;
    }

    // Three-byte pixels carry no alpha.
    const int channels = image.channels();
    const Uint32 alphaMask = channels == 4 ? 0xFF000000u : 0u;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceFrom(image.pixels.data(), image.width, image.height, channels * 8,
                                 image.width * channels, 0x000000FFu, 0x0000FF00u, 0x00FF0000u, alphaMask);
    if (surface != nullptr) {
        SDL_SetWindowIcon(sdl->window, surface);
        SDL_FreeSurface(surface);
    }
}

WindowPointer::~WindowPointer() { reset(); }

Window* WindowPointer::operator->() const {
    throwIfNull();
    return window_;
}

void WindowPointer::throwIfNull() const {
    if (window_ == nullptr) {
        throw std::runtime_error("Window hasn't been created yet. Use vexl::showWindow.");
    }
}

void WindowPointer::set(Window* window) { window_ = window; }

void WindowPointer::reset() {
    delete window_;
    window_ = nullptr;
}

void showWindow(const std::string& title, int width, int height, bool fullscreen,
                std::pair<int, int> minAspectRatio, std::pair<int, int> maxAspectRatio) {
    const bool mouseVisible = windowPointer ? windowPointer->mouseVisible : true;
    destroyWindow();
    if (width == 0) {
        throw std::runtime_error("Width Is 0");
    }
    if (height == 0) {
        throw std::runtime_error("Height Is 0");
    }
    windowPointer.set(new Window(title, width, height, fullscreen, minAspectRatio, maxAspectRatio));
    windowPointer->setMouseVisible(mouseVisible);
    setAntiAliasing(getAntiAliasing());
    windowPointer->initGlObjects();
}

void destroyWindow() {
    // The plain-colour program and the caches need the context, so they go first.
    simpleShaderProgram.reset();
    for (const auto& hook : teardownHooks()) {
        hook();
    }
    windowPointer.reset();
}

void addWindowTeardownHook(std::function<void()> hook) { teardownHooks().push_back(std::move(hook)); }

void setTitle(const std::string& title) { windowPointer->setTitle(title); }
void setIcon(const std::string& filename) { windowPointer->SetIcon(filename); }

int getDesktopWidth() { return desktopMode().w; }
int getDesktopHeight() { return desktopMode().h; }

void initSdl() {
    if (sdlInitialised) {
        return;
    }
    detail::watchConnectionLoss();
    // Video first: its failure means there is no display to show the game.
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        throw NoDisplay(noDisplayText(SDL_GetError()));
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && showsNothing(driver)) {
        SDL_Quit();
        throw NoDisplay(noDisplayText(""));
    }
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        detail::watchRequestErrors();
        detail::watchServer();
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) < 0) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error(error);
    }
    detail::watchWindowEvents();
    sdlInitialised = true;
    std::atexit(shutDownAtExit);
}

} // namespace vexl
