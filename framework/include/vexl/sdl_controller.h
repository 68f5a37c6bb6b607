#pragma once

#include "vexl/controller.h"

#include <SDL.h>

namespace vexl {

// A controller over SDL. Devices with 11, 13 or 15 buttons are read as raw
// joysticks with layouts of their own; others through SDL's game-controller
// mapping when SDL knows them, else raw.
class SdlController : public Controller {
public:
    // 0: raw, 15 buttons (round dead zone); 1: raw, 11 buttons (round dead zone);
    // 2: raw, 13 buttons (square range mapped onto a circle); 3: any other device.
    enum Layout : int { Raw15 = 0, Raw11 = 1, Raw13 = 2, Other = 3 };

    // Takes over an opened joystick.
    SdlController(SDL_Joystick* joystick, int deviceIndex);
    ~SdlController() override;
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

    // Held now, or pressed since the last input update (a tap between two steps
    // reads as held for one step).
    bool down(controller::Button button) override;
    // Through the haptic device when it rumbles, else through SDL's joystick rumble.
    void rumble(float strength, std::chrono::milliseconds duration) override;
    // One raw axis scaled to -1 .. 1, Y upward; other buttons give 1 or 0.
    float axis(controller::Button button);
    // Wraps this joystick (or the game controller's joystick).
    bool is(SDL_Joystick* joystick) const;
    int getLayout() const { return layout_; }

protected:
    float stateImpl(controller::Button button) override;

private:
    bool heldNow(controller::Button button);
    bool pressedSinceLastUpdate(controller::Button button) const;

    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instanceId_ = -1;
    SDL_GameController* controller_ = nullptr;
    SDL_Haptic* haptic_ = nullptr;
    int layout_ = Other;
    bool hapticRumble_ = false;
};

} // namespace vexl
