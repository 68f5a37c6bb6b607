#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace vexl {

namespace controller {
// Logical inputs of a controller. Sticks: X positive to the right, Y positive
// upward; each Inverted value is the negated axis before it.
enum Button : int {
    LeftStickX, LeftStickXInverted, LeftStickY, LeftStickYInverted,
    RightStickX, RightStickXInverted, RightStickY, RightStickYInverted,
    A, B, X, Y, LeftButton, RightButton, LeftTrigger, RightTrigger,
    Start, Back, DPadUp, DPadDown, DPadLeft, DPadRight, LeftStick, RightStick
};
constexpr int ButtonCount = 24;
} // namespace controller

// A game controller. Must be owned by a std::shared_ptr for pressed() to work.
class Controller : public std::enable_shared_from_this<Controller> {
public:
    virtual ~Controller() = default;
    // Held now.
    virtual bool down(controller::Button button) = 0;
    // Vibrates the device when it can; strength 0 to 1.
    virtual void rumble(float strength, std::chrono::milliseconds duration);

    // True in the step in which a press is first seen, false after the next input
    // update until the button has been seen released. Needs a window.
    bool pressed(controller::Button button);
    // Analog value, -1 to 1 for sticks, 0 to 1 for triggers and buttons.
    float state(controller::Button button);

protected:
    virtual float stateImpl(controller::Button button) = 0;

private:
    // 0 not pressed, 1 press seen in this step, 3 press already reported.
    std::array<int, controller::ButtonCount> buttonState{};
};

// The usable devices connected now, in SDL's device order; one object per device
// for the whole run.
std::vector<std::shared_ptr<Controller>> getConnectedControllers();

} // namespace vexl
