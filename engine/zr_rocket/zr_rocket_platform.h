#pragma once

#include "vexl/input.h"
#include "vexl/controller.h"
#include "vexl/vec2.h"

#include <cstddef>
#include <vector>

// What the UI module reads of the framework each step: the screen size, the
// pointer, the keys and the controllers. The engine uses the framework's own
// state (zr_RocketFrameworkPlatform); tests drive the module through their own.
class zr_RocketPlatform {
public:
    virtual ~zr_RocketPlatform() = default;

    // Screen size in virtual units (vexl::getScreenWidth, vexl::getScreenHeight).
    virtual vexl::Vec2 screenSize() = 0;
    // Pointer in virtual units, origin at the screen centre (vexl::getMousePos).
    virtual vexl::Vec2 mousePos() = 0;
    // The mouse button presses and releases of this step, in order.
    virtual std::vector<vexl::MouseButtonEvent> mouseButtonEvents() = 0;
    // Wheel notches of this step, away from the user positive.
    virtual double mouseWheel() = 0;
    virtual bool keyPressed(vexl::keyboard::Key key) = 0;
    // One-character key names; the query consumes the press.
    virtual bool keyPressed(char name) = 0;
    // Takes a snapshot of the connected controllers and returns their number;
    // the two queries below address that snapshot by index.
    virtual std::size_t snapshotControllers() = 0;
    virtual bool controllerPressed(std::size_t index, vexl::controller::Button button) = 0;
    virtual float controllerState(std::size_t index, vexl::controller::Button button) = 0;
    // Whether the program is ending (a quit signal, the window closed).
    virtual bool quitting() = 0;
};
