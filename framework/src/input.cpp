/*
 * Turns the SDL event queue into the input state that a program polls once a step.
 * Window::clearStepInput first drops what the last step has used up, then Window::updateInput
 * applies the releases it held back and drains the queue through handleEvent, which fills the key,
 * mouse, text and controller members. A release that follows its press within the same update is
 * held until the next one, so that a short tap is still seen as down for a step. The free
 * functions at the end pass their calls to windowPointer, converting between window pixels and
 * centred coordinates for the mouse.
 */
#include "vexl/input.h"

#include "vexl/app.h"
#include "vexl/clock.h"
#include "vexl/drawing_state.h"
#include "vexl/platform.h"
#include "vexl/window.h"

#include "x_event_batch.h"

#include <boost/math/special_functions/round.hpp>

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace vexl {

namespace keyboard {

// The Key value is an index into the table, so the entries must keep the order of the enumerators.
// Values 0 to 36 are valid; others give 0, SDL's code for an unknown key.
int keyCode(Key key) {
    static const std::array<int, 37> codes = {
        SDLK_LEFT,   SDLK_UP,     SDLK_RIGHT,    SDLK_DOWN,   SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_HOME,  SDLK_END,
        SDLK_BACKSPACE, SDLK_TAB, SDLK_CLEAR,    SDLK_RETURN, SDLK_PAUSE,  SDLK_ESCAPE,   SDLK_DELETE, SDLK_LCTRL,
        SDLK_RCTRL,  SDLK_CAPSLOCK, SDLK_LALT,   SDLK_RALT,   SDLK_LGUI,   SDLK_RGUI,     SDLK_SPACE, SDLK_LSHIFT,
        SDLK_RSHIFT, SDLK_F1,     SDLK_F2,       SDLK_F3,     SDLK_F4,     SDLK_F5,       SDLK_F6,    SDLK_F7,
        SDLK_F8,     SDLK_F9,     SDLK_F10,      SDLK_F11,    SDLK_F12,
    };
    if (key < 0 || static_cast<std::size_t>(key) >= codes.size()) {
        return 0;
    }
    return codes[static_cast<std::size_t>(key)];
}

} // namespace keyboard

namespace {

// The window's fullscreen flag at the last accepted key-down; unset until the first one.
std::optional<bool> lastKeyDownFullscreen;

// SDL names are UTF-8 and strlen counts bytes, so "A" passes while "Space" or a letter outside
// ASCII gives nullopt. Letters come back in upper case.
std::optional<std::string> singleCharacterName(SDL_Keycode sym) {
    const char* name = SDL_GetKeyName(sym);
    if (name == nullptr || std::strlen(name) != 1) {
        return std::nullopt;
    }
    return std::string(name);
}

std::string lowerCase(std::string name) {
    for (char& c : name) {
        // Through unsigned char, because tolower is undefined for negative values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// SDL gives finger coordinates as fractions of the window: 0.25 of a width of 800 is pixel 200.
int fingerPixels(int size, float fraction) { return static_cast<int>(std::lround(size * static_cast<double>(fraction))); }

} // namespace

void Window::clearStepInput() {
    textInput.clear();
    // Press flags are cleared here and not when read, so that several readers in one step get the
    // same answer. The pointers lead into the flag containers, whose entries must therefore stay
    // in place until this loop has run.
    while (!flagsToClear.empty()) {
        *flagsToClear.back() = false;
        flagsToClear.pop_back();
    }
    mouseWheel = 0.0;
    mouseButtonEvents.clear();
    // Taken out first: a callback may queue the next update's callbacks.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(updateInputCallbacks);
    for (const auto& callback : callbacks) {
        callback();
    }
}

void Window::updateInput() {
    textInput.clear();
    // In relative mode mouseX and mouseY hold the movement of one update: motions of 3 and 4 add
    // up to 7, starting from zero here.
    if (relativeMouseMode) {
        mouseX = 0;
        mouseY = 0;
    }
    // The releases the last update held back come before anything newer.
    keysPressedThisUpdate.clear();
    mouseButtonsPressedThisUpdate = {};
    controllerPressesThisUpdate.clear();
    // Swapped out before the replay, as handleEvent changes heldKeyReleases. With
    // keysPressedThisUpdate emptied, a replayed key-up takes effect instead of being held again.
    std::map<int, SDL_Event> keyReleases;
    keyReleases.swap(heldKeyReleases);
    for (const auto& [sym, release] : keyReleases) {
        handleEvent(release);
    }
    const auto mouseReleases = heldMouseReleases;
    heldMouseReleases = {};
    for (std::size_t button = 0; button < mouseReleases.size(); ++button) {
        if (mouseReleases[button] != HeldRelease::none) {
            // Not through handleMouseButtonUp: it listed the release in mouseButtonEvents when it
            // came, and would list it twice.
            releaseMouseButton(button, mouseReleases[button]);
        }
    }
    // The events that had come when the update began, and no more: another program that
    // resizes the window without a pause keeps the queue from ever running dry. A quit
    // signal or the close ends the draining; what is left waits for the next update.
    detail::pumpEventBatch();
    SDL_Event event;
    // The null buffer makes SDL count the events without removing them. With 5 queued, at most 5
    // are handled here, even if 3 more arrive meanwhile.
    for (int left = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
         left > 0 && !App::quitSignalled() &&
         SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
         --left) {
        handleEvent(event);
        if (event.type == SDL_QUIT) {
            break;
        }
    }
    // The queue was just looked at: a loop in the step looks again only once it ran a while.
    closeSeen = false;
    lastCloseCheck = getTime();
    if (App::quitSignalled()) {
        quit(); // again after any cancelQuit: a signal ends the program from any state
    }
}

// Lets a long step notice a close request. The quit event is only peeked at, so it stays queued
// for updateInput to handle. Once seen, the answer stays true until the next update; with the
// display lost, the last answer is returned without touching the queue.
bool Window::closeWaiting() {
    if (closeSeen || displayLost()) {
        return closeSeen;
    }
    const double now = getTime();
    // Pumping at every call would slow a tight loop, so between checks the last answer stands.
    if (now - lastCloseCheck >= closeCheckInterval) {
        lastCloseCheck = now;
        detail::pumpEventBatch();
        closeSeen = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
    }
    return closeSeen;
}

void Window::pressMouseButton(std::size_t button) {
    mouseButtonEvents.push_back({static_cast<mouse::Button>(button), true});
    mouseButtonsDown[button] = true;
    mouseButtonsPressed[button] = true;
    mouseButtonsPressedThisUpdate[button] = true;
    // For down, up, down in one update, the second press cancels the held release; otherwise the
    // next update would lift a button that is still down.
    heldMouseReleases[button] = HeldRelease::none;
}

void Window::releaseMouseButton(std::size_t button, HeldRelease kind) {
    mouseButtonsDown[button] = false;
    if (kind == HeldRelease::button) {
        mouseButtonsPressed[button] = false; // a lifted finger leaves its press to be read
    }
}

// The event list shows the release at once, but the state may lag: with press and release both in
// update 5, mouseDown is true in step 5 and turns false in update 6.
void Window::handleMouseButtonUp(std::size_t button, HeldRelease kind) {
    mouseButtonEvents.push_back({static_cast<mouse::Button>(button), false});
    if (mouseButtonsPressedThisUpdate[button]) {
        heldMouseReleases[button] = kind;
    } else {
        releaseMouseButton(button, kind);
    }
}

void Window::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit();
        break;
    case SDL_KEYDOWN: {
        // The skipped repeat leaves lastKeyDownFullscreen alone, so later repeats are skipped too
        // while the modes differ; a fresh press is accepted and records the new mode. Other
        // repeats pass and count as presses again.
        if (event.key.repeat != 0 && lastKeyDownFullscreen.has_value() && *lastKeyDownFullscreen != fullscreen) {
            break; // a fullscreen switch while a key is held must not turn into a stream of presses
        }
        lastKeyDownFullscreen = fullscreen;
        const SDL_Keycode sym = event.key.keysym.sym;
        keysPressedThisUpdate.insert(sym);
        // The key is down again, so a release held from earlier in this update must not lift it in
        // the next.
        heldKeyReleases.erase(sym);
        keysDown[sym] = true;
        keysPressed[sym] = true;
        // The name is stored in one case only: "A" with shift, "a" without. Digits have no case,
        // so shift and 1 still give "1".
        if (auto name = singleCharacterName(sym)) {
            // A shift released earlier in this update reads as down until the
            // next one, but the letter came after its release.
            const auto shiftHeld = [this](keyboard::Key key, SDL_Keycode code) {
                return keyDown(key) && heldKeyReleases.count(code) == 0;
            };
            if (!shiftHeld(keyboard::ShiftL, SDLK_LSHIFT) && !shiftHeld(keyboard::ShiftR, SDLK_RSHIFT)) {
                name = lowerCase(*name);
            }
            keyDownByName[*name] = true;
            keyPressedByName[*name] = true;
        }
        // SDL names this key "Space", which singleCharacterName rejects, so " " gets its entries
        // here.
        if (sym == SDLK_SPACE) {
            keyDownByName[" "] = true;
            keyPressedByName[" "] = true;
        }
        anyKeyPressed = true;
        break;
    }
    case SDL_KEYUP: {
        const SDL_Keycode sym = event.key.keysym.sym;
        if (keysPressedThisUpdate.count(sym) != 0) {
            // The whole event is kept, so that the next updateInput can replay it through
            // handleEvent.
            heldKeyReleases[sym] = event;
            break;
        }
        keysDown[sym] = false;
        keysPressed[sym] = false;
        if (const auto name = singleCharacterName(sym)) {
            // Both cases are released, since shift may have changed since the press: "A" would
            // stay down if only "a" were cleared.
            for (const std::string& n : {*name, lowerCase(*name)}) {
                keyDownByName[n] = false;
                keyPressedByName[n] = false;
            }
        }
        if (sym == SDLK_SPACE) {
            keyDownByName[" "] = false;
            keyPressedByName[" "] = false;
        }
        break;
    }
    case SDL_TEXTINPUT:
        textInput += event.text.text;
        break;
    case SDL_MOUSEMOTION:
        if (relativeMouseMode) {
            mouseX += event.motion.xrel;
            mouseY += event.motion.yrel;
        } else {
            mouseX = event.motion.x;
            mouseY = event.motion.y;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        // SDL numbers left, middle and right 1 to 3; the arrays start at 0, and the index is cast
        // to mouse::Button, whose order must match. Further buttons are ignored.
        if (event.button.button >= 1 && event.button.button <= 3) {
            pressMouseButton(event.button.button - 1u);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button >= 1 && event.button.button <= 3) {
            handleMouseButtonUp(event.button.button - 1u, HeldRelease::button);
        }
        break;
    case SDL_MOUSEWHEEL:
        mouseWheel += event.wheel.y;
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        if (controllerChangedCallback) {
            controllerChangedCallback();
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        controllerPressesThisUpdate.insert({event.cbutton.which, ControllerInput::controllerButton, event.cbutton.button});
        break;
    case SDL_JOYBUTTONDOWN:
        controllerPressesThisUpdate.insert({event.jbutton.which, ControllerInput::joystickButton, event.jbutton.button});
        break;
    case SDL_JOYHATMOTION:
        if (event.jhat.hat == 0) {
            // A diagonal sets two bits, so up and right together are stored as two presses. The
            // index stored is the bit itself, not its position.
            for (const Uint8 bit : {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT}) {
                if ((event.jhat.value & bit) != 0) {
                    controllerPressesThisUpdate.insert({event.jhat.which, ControllerInput::hatBit, bit});
                }
            }
        }
        break;
    case SDL_FINGERDOWN:
        // A second finger with another id while one is down makes it multitouch; the newest id is
        // the one remembered.
        if (sdl->fingerDown && sdl->fingerId != event.tfinger.fingerId) {
            multitouch = true;
        }
        sdl->fingerId = event.tfinger.fingerId;
        sdl->fingerDown = true;
        pressMouseButton(mouse::Left);
        // The press needs the finger's position as well, or it would be read at the place of the
        // previous one.
        [[fallthrough]];
    case SDL_FINGERMOTION:
        if (relativeMouseMode) {
            mouseX = fingerPixels(width, event.tfinger.dx);
            mouseY = fingerPixels(height, event.tfinger.dy);
        } else {
            mouseX = fingerPixels(width, event.tfinger.x);
            mouseY = fingerPixels(height, event.tfinger.y);
        }
        break;
    case SDL_FINGERUP:
        handleMouseButtonUp(mouse::Left, HeldRelease::finger);
        sdl->fingerDown = false;
        multitouch = false;
        break;
    default:
        break;
    }
}

// Stays true for the whole step even if the button was let go in the same update, as releases do
// not remove entries.
bool Window::controllerPressSeen(SDL_JoystickID device, ControllerInput kind, int index) const {
    return controllerPressesThisUpdate.count({device, kind, index}) != 0;
}

bool Window::keyDown(keyboard::Key key) {
    if (key == keyboard::Any) {
        for (const auto& [code, down] : keysDown) {
            if (down) {
                return true;
            }
        }
        for (const auto& [name, down] : keyDownByName) {
            if (down) {
                return true;
            }
        }
        return false;
    }
    // Looking up a key not seen before adds an entry that is false, which is why this method is
    // not const.
    return keysDown[keyboard::keyCode(key)];
}

bool Window::keyDown(const std::string& name) { return keyDownByName[name]; }

// Reading only schedules the flag for clearing, so it stays true for the rest of the step. Any
// also requires a key to be down still: a press first read after its release gives false, and is
// used up all the same.
bool Window::keyPressed(keyboard::Key key) {
    if (key == keyboard::Any) {
        if (!anyKeyPressed) {
            return false;
        }
        flagsToClear.push_back(&anyKeyPressed);
        return keyDown(keyboard::Any);
    }
    bool& flag = keysPressed[keyboard::keyCode(key)];
    if (flag) {
        flagsToClear.push_back(&flag);
    }
    return flag;
}

// Unlike the Key overload, this clears the flag at once: a second call in the same step gives
// false.
bool Window::keyPressed(const std::string& name) {
    bool& flag = keyPressedByName[name];
    if (flag) {
        flag = false;
        return true;
    }
    return false;
}

// Sets the press flag alone; keyDown is not affected.
void Window::setKeyPressed(keyboard::Key key, bool value) { keysPressed[keyboard::keyCode(key)] = value; }
void Window::setKeyPressed(const std::string& name, bool value) { keyPressedByName[name] = value; }

// A button outside the array makes at() throw std::out_of_range.
bool Window::mouseDown(mouse::Button button) const { return mouseButtonsDown.at(static_cast<std::size_t>(button)); }

bool Window::mousePressed(mouse::Button button) {
    bool& flag = mouseButtonsPressed.at(static_cast<std::size_t>(button));
    if (flag) {
        flagsToClear.push_back(&flag);
        return true;
    }
    return false;
}

void Window::setMouseDown(mouse::Button button, bool value) {
    mouseButtonsDown.at(static_cast<std::size_t>(button)) = value;
}

void Window::setMousePressed(mouse::Button button, bool value) {
    mouseButtonsPressed.at(static_cast<std::size_t>(button)) = value;
}

// Takes off the bar beside the canvas: with a window 1280 wide and a canvas of 800 the bar is 240,
// so 740 becomes 500. Over the left bar the result is negative. Relative movement has no origin to
// shift.
int Window::getMouseX() const { return relativeMouseMode ? mouseX : mouseX - (width - canvasWidth) / 2; }
int Window::getMouseY() const { return relativeMouseMode ? mouseY : mouseY - (height - canvasHeight) / 2; }

// Takes window pixels. mouseX and mouseY are not set here; they follow when the resulting motion
// event is handled.
void Window::setMouse(int x, int y) { SDL_WarpMouseInWindow(sdl->window, x, y); }

void Window::setRelativeMouseMode(bool relative) {
    // Throws before anything is changed, so a failure leaves the old mode and position.
    if (SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) == -1) {
        throw std::runtime_error("Relative mouse mode not supported.");
    }
    relativeMouseMode = relative;
    if (relative) {
        mouseX = 0;
        mouseY = 0;
    } else {
        // The members held movement until now, so the real position is fetched instead of waiting
        // for the next motion.
        SDL_GetMouseState(&mouseX, &mouseY);
    }
}

// Runs once, in the next clearStepInput, before that update reads its events.
void Window::addUpdateInputCallback(std::function<void()> callback) {
    updateInputCallbacks.push_back(std::move(callback));
}

void Window::setControllerChangedCallback(std::function<void()> callback) {
    controllerChangedCallback = std::move(callback);
}

// The order matters: clearing after the update would wipe the new text, wheel and button events,
// and new presses of keys read in the last step.
void updateInput() {
    windowPointer->clearStepInput();
    windowPointer->updateInput();
}

void onControllerChanged(std::function<void()> callback) {
    windowPointer->setControllerChangedCallback(std::move(callback));
}

bool keyDown(keyboard::Key key) { return windowPointer->keyDown(key); }
bool keyDown(const std::string& name) { return windowPointer->keyDown(name); }
bool keyDown(char name) { return windowPointer->keyDown(std::string(1, name)); }
bool keyPressed(keyboard::Key key) { return windowPointer->keyPressed(key); }
bool keyPressed(const std::string& name) { return windowPointer->keyPressed(name); }
bool keyPressed(char name) { return windowPointer->keyPressed(std::string(1, name)); }
void setKeyPressed(keyboard::Key key, bool value) { windowPointer->setKeyPressed(key, value); }
void setKeyPressed(const std::string& name, bool value) { windowPointer->setKeyPressed(name, value); }
std::string getTextInput() { return windowPointer->textInput; }

int getMouseX() { return windowPointer->getMouseX(); }
int getMouseY() { return windowPointer->getMouseY(); }

// The origin is the centre of the screen: at scale 2 and screen width 400, canvas pixel 500 gives
// 250 - 200 = 50. Relative movement is only scaled.
Vec2 getMousePos() {
    const double s = getScaleFactor();
    if (windowPointer->getRelativeMouseMode()) {
        return {getMouseX() / s, getMouseY() / s};
    }
    return {getMouseX() / s - 0.5 * getScreenWidth(), getMouseY() / s - 0.5 * getScreenHeight()};
}

void setMouse(Vec2 position) {
    const double s = getScaleFactor();
    Window* window = windowPointer.operator->();
    // Canvas pixels; the letterbox offset makes them window pixels.
    const int x = boost::math::iround(s * (position.x + 0.5 * getScreenWidth()));
    const int y = boost::math::iround(s * (position.y + 0.5 * getScreenHeight()));
    window->setMouse(x + (window->width - window->canvasWidth) / 2, y + (window->height - window->canvasHeight) / 2);
}

bool mouseDown(mouse::Button button) { return windowPointer->mouseDown(button); }
bool mousePressed(mouse::Button button) { return windowPointer->mousePressed(button); }
void setMouseDown(mouse::Button button, bool value) { windowPointer->setMouseDown(button, value); }
void setMousePressed(mouse::Button button, bool value) { windowPointer->setMousePressed(button, value); }
std::vector<MouseButtonEvent> getMouseButtonEvents() { return windowPointer->mouseButtonEvents; }
double getMouseWheel() { return windowPointer->mouseWheel; }
void setRelativeMouseMode(bool relative) { windowPointer->setRelativeMouseMode(relative); }
bool getRelativeMouseMode() { return windowPointer->getRelativeMouseMode(); }
void setMouseVisible(bool visible) { windowPointer->setMouseVisible(visible); }
bool isMouseVisible() { return windowPointer->isMouseVisible(); }

// Gives one position at most, and none during multitouch. The left mouse button counts as a touch
// too, since both set the same state.
std::vector<Vec2> getTouchPositions() {
    if (!windowPointer->mouseDown(mouse::Left) || windowPointer->multitouch) {
        return {};
    }
    return {getMousePos()};
}

bool isMultitouch() { return windowPointer->multitouch; }

} // namespace vexl
