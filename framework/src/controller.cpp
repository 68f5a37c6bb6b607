/*
 * Turns a held button into a single press that lasts until the window runs its input callbacks,
 * and derives inverted stick axes by negating the plain ones.
 */
#include "vexl/controller.h"

#include "vexl/window.h"

namespace vexl {

void Controller::rumble(float, std::chrono::milliseconds) {}

bool Controller::pressed(controller::Button button) {
    int& s = buttonState.at(static_cast<std::size_t>(button));
    // 0 is idle, 1 freshly pressed, 3 already reported. Changes wait for the callback, so repeated
    // queries before it agree.
    if (s == 0 && down(button)) {
        s = 1;
        // Holding self keeps the slot that s refers to alive.
        windowPointer->addUpdateInputCallback([self = shared_from_this(), &s] { s = 3; });
    } else if (s == 3 && !down(button)) {
        windowPointer->addUpdateInputCallback([self = shared_from_this(), &s] { s = 0; });
    }
    return s == 1;
}

float Controller::state(controller::Button button) {
    switch (button) {
    case controller::LeftStickXInverted:
    case controller::LeftStickYInverted:
    case controller::RightStickXInverted:
    case controller::RightStickYInverted:
        // Relies on each inverted value directly following its plain axis in the enum.
        return -stateImpl(static_cast<controller::Button>(button - 1));
    default:
        return stateImpl(button);
    }
}

} // namespace vexl
