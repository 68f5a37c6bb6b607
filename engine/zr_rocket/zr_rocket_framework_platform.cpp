/*
 * Forwards the UI module's questions to vexl's free functions and keeps no state besides a list of
 * controllers. A snapshot fills that list and the two indexed queries read it, so the snapshot has
 * to come first in a step.
 */
#include "zr_rocket/zr_rocket_framework_platform.h"

#include "zr_input/src/zr_input.h"

#include "vexl/drawing_state.h"
#include "vexl/loop.h"

vexl::Vec2 zr_RocketFrameworkPlatform::screenSize() { return {vexl::getScreenWidth(), vexl::getScreenHeight()}; }
vexl::Vec2 zr_RocketFrameworkPlatform::mousePos() { return vexl::getMousePos(); }
std::vector<vexl::MouseButtonEvent> zr_RocketFrameworkPlatform::mouseButtonEvents() {
    return vexl::getMouseButtonEvents();
}
double zr_RocketFrameworkPlatform::mouseWheel() { return vexl::getMouseWheel(); }
bool zr_RocketFrameworkPlatform::keyPressed(vexl::keyboard::Key key) { return vexl::keyPressed(key); }
bool zr_RocketFrameworkPlatform::keyPressed(char name) { return vexl::keyPressed(name); }

// The stored shared pointers keep the listed controllers alive until the next snapshot, so an
// index goes on meaning the same controller in between.
std::size_t zr_RocketFrameworkPlatform::snapshotControllers() {
    // The input module's list; without the module, the framework's own.
    controllers = zr_Input::instance ? zr_Input::instance->getControllers() : vexl::getConnectedControllers();
    return controllers.size();
}

bool zr_RocketFrameworkPlatform::controllerPressed(std::size_t index, vexl::controller::Button button) {
    // An index at or past the returned count makes at() throw std::out_of_range.
    return controllers.at(index)->pressed(button);
}

float zr_RocketFrameworkPlatform::controllerState(std::size_t index, vexl::controller::Button button) {
    return controllers.at(index)->state(button);
}

// A signal is seen at once; the loop stops only after the step it came in.
bool zr_RocketFrameworkPlatform::quitting() { return vexl::quitPending() || !vexl::running(); }
