#pragma once

#include "vexl/vec2.h"

#include <functional>
#include <string>
#include <vector>

namespace vexl {

namespace keyboard {
// Named keys; Any stands for every key and has no key code of its own.
enum Key : int {
    Left, Up, Right, Down, PageUp, PageDown, Home, End, BackSpace, Tab, Clear, Return, Pause, Escape, Delete,
    ControlL, ControlR, CapsLock, AltL, AltR, SuperL, SuperR, Space, ShiftL, ShiftR,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Any
};
// SDL key code of a named key; 0 for Any and anything beyond it.
int keyCode(Key key);
} // namespace keyboard

namespace mouse {
// SDL's buttons 1, 2 and 3.
enum Button : int { Left, Middle, Right };
} // namespace mouse

// Everything below needs a window and throws the window holder's error without one.

// Clears what lasts one step, runs the queued update callbacks, then applies SDL's
// queued events. Runs at the start of every step of the main loop.
void updateInput();
// Replaces the function called when a joystick is added or removed.
void onControllerChanged(std::function<void()> callback);

// Down: held now. Pressed by key or button: a down event not yet consumed; every
// query in the step that first answers true answers true, and the flag clears at
// the next input update. A key or button pressed and released between two steps
// reads as down and pressed in the next step and as released in the one after. Pressed by name (one-character names and " "): the first
// query consumes it.
bool keyDown(keyboard::Key key);
bool keyDown(const std::string& name);
bool keyDown(char name);
bool keyPressed(keyboard::Key key);
bool keyPressed(const std::string& name);
bool keyPressed(char name);
void setKeyPressed(keyboard::Key key, bool value);
void setKeyPressed(const std::string& name, bool value);
// UTF-8 text typed during this step.
std::string getTextInput();

// Pixels from the canvas's top-left corner (motion of the last step in relative mode).
int getMouseX();
int getMouseY();
// Virtual units, origin at the canvas centre (motion of the last step in relative mode).
Vec2 getMousePos();
// Warps the pointer to a position in virtual units on the canvas.
void setMouse(Vec2 position);
// Buttons above Right throw std::out_of_range.
bool mouseDown(mouse::Button button);
bool mousePressed(mouse::Button button);
void setMouseDown(mouse::Button button, bool value);
void setMousePressed(mouse::Button button, bool value);
// Every mouse button press and release (touches as Left) of this step, in the
// order they came, while the down and pressed state above may hold a quick
// release back for a step: the UI replays these so a quick click still clicks.
struct MouseButtonEvent {
    mouse::Button button;
    bool down;
};
std::vector<MouseButtonEvent> getMouseButtonEvents();
// Vertical wheel movement summed over this step.
double getMouseWheel();
void setRelativeMouseMode(bool relative);
bool getRelativeMouseMode();
void setMouseVisible(bool visible);
bool isMouseVisible();

// One position (the pointer's) while the left button or a single finger is down;
// empty otherwise and while several fingers are down.
std::vector<Vec2> getTouchPositions();
bool isMultitouch();

} // namespace vexl
