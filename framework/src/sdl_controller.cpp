/*
 * Reads game controllers through one of two SDL routes. Devices with 11, 13 or 15 buttons are read
 * as raw joysticks through the index tables below; others use SDL's game controller mapping where
 * there is one. A null joystick_ marks the second route, and the methods branch on it. Button
 * queries join the present state with the presses the window recorded, and stick values go through
 * axis and then stateImpl's correction for the layout. getConnectedControllers makes the objects
 * and hands out the same one for a device as long as it stays connected.
 */
#include "vexl/sdl_controller.h"

#include "vexl/window.h"

#include <algorithm>
#include <cmath>

namespace vexl {

namespace {

using controller::Button;

// Rests on the order of the enum: the stick values have to come first, with RightStickYInverted as
// their last.
bool isStickValue(Button button) { return button <= controller::RightStickYInverted; }

// The other axis of the same stick.
Button partnerAxis(Button button) {
    switch (button) {
    case controller::LeftStickX: return controller::LeftStickY;
    case controller::LeftStickY: return controller::LeftStickX;
    case controller::RightStickX: return controller::RightStickY;
    // Reached only for RightStickY, as stateImpl returns before this call for anything but the
    // four plain axes.
    default: return controller::RightStickX;
    }
}

int rawAxisIndex(Button button, int layout) {
    const bool layout1 = layout == SdlController::Raw11;
    switch (button) {
    case controller::LeftStickX: return 0;
    case controller::LeftStickY: return 1;
    case controller::RightStickX: return layout1 ? 2 : 3;
    case controller::RightStickY: return layout1 ? 3 : 4;
    case controller::LeftTrigger: return layout1 ? 5 : 2;
    case controller::RightTrigger: return layout1 ? 4 : 5;
    // Tells axis to treat the button as on or off.
    default: return -1;
    }
}

SDL_GameControllerAxis controllerAxis(Button button) {
    switch (button) {
    case controller::LeftStickX: return SDL_CONTROLLER_AXIS_LEFTX;
    case controller::LeftStickY: return SDL_CONTROLLER_AXIS_LEFTY;
    case controller::RightStickX: return SDL_CONTROLLER_AXIS_RIGHTX;
    case controller::RightStickY: return SDL_CONTROLLER_AXIS_RIGHTY;
    case controller::LeftTrigger: return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    case controller::RightTrigger: return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    default: return SDL_CONTROLLER_AXIS_INVALID;
    }
}

SDL_GameControllerButton controllerButton(Button button) {
    switch (button) {
    case controller::A: return SDL_CONTROLLER_BUTTON_A;
    case controller::B: return SDL_CONTROLLER_BUTTON_B;
    case controller::X: return SDL_CONTROLLER_BUTTON_X;
    case controller::Y: return SDL_CONTROLLER_BUTTON_Y;
    case controller::LeftButton: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case controller::RightButton: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case controller::Start: return SDL_CONTROLLER_BUTTON_START;
    case controller::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case controller::DPadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case controller::DPadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case controller::DPadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case controller::DPadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    case controller::LeftStick: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case controller::RightStick: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    default: return SDL_CONTROLLER_BUTTON_INVALID;
    }
}

// Raw button index by layout: {layouts 0 and 1, layouts 2 and 3}; -1 where a hat
// bit or the analog value decides.
int rawButtonIndex(Button button, int layout) {
    // Any other layout takes the second column, where the triggers are buttons 6 and 7 instead of
    // axes.
    const bool small = layout == SdlController::Raw15 || layout == SdlController::Raw11;
    switch (button) {
    case controller::A: return 0;
    case controller::B: return 1;
    case controller::X: return small ? 2 : 3;
    case controller::Y: return small ? 3 : 2;
    case controller::LeftButton: return 4;
    case controller::RightButton: return 5;
    case controller::LeftTrigger: return small ? -1 : 6;
    case controller::RightTrigger: return small ? -1 : 7;
    case controller::Start: return small ? 7 : 9;
    case controller::Back: return small ? 6 : 8;
    case controller::LeftStick: return small ? 9 : 11;
    case controller::RightStick: return small ? 10 : 12;
    default: return -1;
    }
}

Uint8 hatBit(Button button) {
    switch (button) {
    case controller::DPadUp: return SDL_HAT_UP;
    case controller::DPadDown: return SDL_HAT_DOWN;
    case controller::DPadLeft: return SDL_HAT_LEFT;
    case controller::DPadRight: return SDL_HAT_RIGHT;
    default: return 0;
    }
}

// The negative side has one step more, so each side gets its own divisor: -32768 gives -1 and
// 32767 gives 1.
float scaleAxis(Sint16 v) { return v < 0 ? v / 32768.0f : v / 32767.0f; }

} // namespace

// Takes over the caller's open of the joystick and closes it in the destructor or on the change to
// a game controller. The instance id is read first and stays good after that change, as it names
// the device and not the handle. deviceIndex is used only in here, since SDL's indices shift when
// devices come and go.
SdlController::SdlController(SDL_Joystick* joystick, int deviceIndex)
    : joystick_(joystick), instanceId_(SDL_JoystickInstanceID(joystick)) {
    haptic_ = SDL_HapticOpenFromJoystick(joystick);
    // If this fails, the haptic device stays open until the destructor, and rumble() uses the
    // joystick's own rumble.
    if (haptic_ != nullptr && SDL_HapticRumbleInit(haptic_) == 0) {
        hapticRumble_ = true;
    }
    SDL_ClearError(); // haptic set-up errors are expected for most devices
    switch (SDL_JoystickNumButtons(joystick)) {
    case 13: layout_ = Raw13; break;
    case 15: layout_ = Raw15; break;
    case 11: layout_ = Raw11; break;
    default:
        if (SDL_IsGameController(deviceIndex)) {
            // Opened before the joystick is closed, so the device stays open throughout. If the
            // open fails, joystick_ is kept and the raw route serves the device.
            controller_ = SDL_GameControllerOpen(deviceIndex);
            if (controller_ != nullptr) {
                SDL_JoystickClose(joystick_);
                joystick_ = nullptr;
            }
        }
        break;
    }
}

SdlController::~SdlController() {
    // The haptic device was opened from the joystick, so it is closed first.
    if (haptic_ != nullptr) {
        SDL_HapticClose(haptic_);
    }
    if (joystick_ != nullptr) {
        SDL_JoystickClose(joystick_);
    } else if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
    }
}

// A press released again before the program asks still counts, through the window's record.
bool SdlController::down(controller::Button button) {
    return heldNow(button) || pressedSinceLastUpdate(button);
}

bool SdlController::pressedSinceLastUpdate(controller::Button button) const {
    using Input = Window::ControllerInput;
    const Window* window = windowPointer.get();
    if (window == nullptr) {
        return false;
    }
    // The record is asked by the kind of input this route uses: SDL's controller button, a hat bit
    // or a raw button index. Values read from an axis have no recorded press, so the answer for
    // them is false.
    if (joystick_ == nullptr) {
        const auto sdlButton = controllerButton(button);
        return sdlButton != SDL_CONTROLLER_BUTTON_INVALID &&
               window->controllerPressSeen(instanceId_, Input::controllerButton, sdlButton);
    }
    if (const Uint8 bit = hatBit(button); bit != 0) {
        return window->controllerPressSeen(instanceId_, Input::hatBit, bit);
    }
    const int index = rawButtonIndex(button, layout_);
    return !isStickValue(button) && index >= 0 && window->controllerPressSeen(instanceId_, Input::joystickButton, index);
}

bool SdlController::heldNow(controller::Button button) {
    if (joystick_ == nullptr) {
        const auto sdlButton = controllerButton(button);
        if (sdlButton == SDL_CONTROLLER_BUTTON_INVALID) {
            // SDL gives mapped triggers as 0 to 32767, so 0.5 is half a pull.
            return state(button) > 0.5f; // triggers and stick values
        }
        return SDL_GameControllerGetButton(controller_, sdlButton) != 0;
    }
    if (isStickValue(button)) {
        return state(button) > 0.5f;
    }
    if (const Uint8 bit = hatBit(button); bit != 0) {
        // A diagonal sets two bits, so up and right can both be held at once.
        return (SDL_JoystickGetHat(joystick_, 0) & bit) != 0;
    }
    const int index = rawButtonIndex(button, layout_);
    if (index < 0) {
        // An axis that runs from -1 at rest to 1 passes 0 at half a pull, hence a threshold unlike
        // the 0.5 above.
        return state(button) > 0.0f; // triggers of layouts 0 and 1 are axes
    }
    return SDL_JoystickGetButton(joystick_, index) != 0;
}

float SdlController::axis(controller::Button button) {
    Sint16 value = 0;
    if (joystick_ == nullptr) {
        const auto sdlAxis = controllerAxis(button);
        if (sdlAxis == SDL_CONTROLLER_AXIS_INVALID) {
            // Goes through down, so a short tap also reads as 1.
            return down(button) ? 1.0f : 0.0f;
        }
        value = SDL_GameControllerGetAxis(controller_, sdlAxis);
    } else {
        const int index = rawAxisIndex(button, layout_);
        if (index < 0) {
            return down(button) ? 1.0f : 0.0f;
        }
        value = SDL_JoystickGetAxis(joystick_, index);
    }
    // A stick pushed fully down reads 32767 and comes out as -1 after the sign change below.
    const float scaled = scaleAxis(value);
    // SDL reports down as positive; ours is upward.
    return (button == controller::LeftStickY || button == controller::RightStickY) ? -scaled : scaled;
}

float SdlController::stateImpl(controller::Button button) {
    const float r = axis(button);
    // Triggers and buttons leave here uncorrected; the rest depends on both axes of a stick.
    if (button != controller::LeftStickX && button != controller::LeftStickY && button != controller::RightStickX &&
        button != controller::RightStickY) {
        return r;
    }
    const float p = axis(partnerAxis(button));
    switch (layout_) {
    // Maps a square range of travel onto a circle: with both axes at 1 each becomes about 0.707,
    // so the diagonal has length 1, while a partner at 0 changes nothing.
    case Raw13: return r * std::sqrt(1.0f - p * p / 2.0f);
    case Raw15:
    // The dead zone is round and covers the stick as a whole: 0.2 with 0.2 sums to 0.08 and gives
    // 0, but 0.2 with 0.3 sums to 0.13 and stays 0.2. Values outside are not rescaled.
    case Raw11: return r * r + p * p < 0.1f ? 0.0f : r;
    default: return r;
    }
}

void SdlController::rumble(float strength, std::chrono::milliseconds duration) {
    // A negative duration becomes 0 and one too long for SDL is cut, where a plain cast would wrap
    // around.
    const auto ms = static_cast<Uint32>(std::clamp<long long>(duration.count(), 0, UINT32_MAX));
    if (hapticRumble_) {
        SDL_HapticRumblePlay(haptic_, strength, ms);
        return;
    }
    // Devices without a haptic rumble effect still take SDL's joystick rumble.
    const auto motor = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF));
    if (joystick_ != nullptr) {
        // Both motors get the same strength, scaled to 16 bits: 0.5 gives 32768.
        SDL_JoystickRumble(joystick_, motor, motor, ms);
    } else if (controller_ != nullptr) {
        SDL_GameControllerRumble(controller_, motor, motor, ms);
    }
}

// Compares handles, which works because SDL returns the same pointer for a device that is already
// open.
bool SdlController::is(SDL_Joystick* joystick) const {
    if (joystick_ != nullptr) {
        return joystick_ == joystick;
    }
    return controller_ != nullptr && SDL_GameControllerGetJoystick(controller_) == joystick;
}

std::vector<std::shared_ptr<Controller>> getConnectedControllers() {
    // Holds the objects, and so their devices, open between calls. That keeps a handle from being
    // reused for another device, which is() would then mistake for the old one. Only SdlController
    // objects may go in, as the search below casts without a check.
    static std::vector<std::shared_ptr<Controller>> known;
    std::vector<std::shared_ptr<Controller>> connected;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        if (joystick == nullptr) {
            continue;
        }
        // Devices with buttons alone, or with none, are passed over.
        const bool hasInput = SDL_JoystickNumAxes(joystick) > 0 || SDL_JoystickNumBalls(joystick) > 0 ||
                              SDL_JoystickNumHats(joystick) > 0;
        if (SDL_JoystickNumButtons(joystick) <= 0 || !hasInput) {
            SDL_JoystickClose(joystick);
            continue;
        }
        const auto existing = std::find_if(known.begin(), known.end(), [joystick](const auto& c) {
            return static_cast<const SdlController&>(*c).is(joystick);
        });
        if (existing != known.end()) {
            // Gives back only the open made above; the known object keeps its own.
            SDL_JoystickClose(joystick); // SDL counts the opens of one device
            connected.push_back(*existing);
            continue;
        }
        // The new object now owns the open made above, so it is not closed here.
        auto created = std::make_shared<SdlController>(joystick, index);
        known.push_back(created);
        connected.push_back(std::move(created));
    }
    return connected;
}

} // namespace vexl
