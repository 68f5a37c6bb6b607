#pragma once

#include <vexl/vec2.h>

#include <cstdint>
#include <vector>

class zr_Input;

// The player's actions from keyboard, mouse, touches and controllers: a signed
// steering value (negative to the left), jump, bark and pause, the menus'
// stick and select queries with their edge latches, and the arcade quit
// combination. What counts besides keys and controllers depends on the input
// method: 0 keyboard and controllers only, 1 mouse drag on touch 0, 2 any touch
// jumps, 3 touch screen regions, 4 on-screen regions of the framework's touch
// position. Reads player 0 of the engine input module and the framework's
// input state; needs both. Main thread only.
class PlayerInput {
public:
    // Takes zr_Input::instance and hands the "keymap" setting of group
    // "zr_input" to it (needs zr_Persistence::instance).
    PlayerInput();
    PlayerInput(const PlayerInput&) = delete;
    PlayerInput& operator=(const PlayerInput&) = delete;

    // Points at the game's larger and smaller screen dimension (W and H of the
    // regions) and its base scale; they must outlive every query.
    void bindScreen(std::int32_t& screenMax, std::int32_t& screenMin, double& scale);
    void setInputMethod(std::int32_t method) { inputMethod = method; }
    // Takes this step's touch positions from the framework.
    void update();
    void resetLatches();

    // −1 or +1 from keys, regions and direction buttons, up to ±7/3 from a
    // mouse drag, the sum of the left sticks otherwise; 0 for none.
    double steering();
    bool jumpKeyPressed();
    bool jumpPressed();
    bool barkKeyPressed();
    bool barkPressed();
    bool pausePressed();
    // Menu stick from the engine keys, each in −1..1.
    double horizontalAxis();
    double verticalAxis();
    // True from the second call on during one press; the first call arms the latch.
    bool pollSelectButton();
    // As pollSelectButton, for a menu axis beyond 0.9.
    bool pollStick();
    bool arcadeQuitPressed();

    std::int32_t inputMethod = 4;
    // The game's screen values; null until bindScreen.
    std::int32_t* screenMin = nullptr;
    std::int32_t* screenMax = nullptr;
    double* scale = nullptr;
    bool selectLatch = false;
    bool stickLatch = false;
    zr_Input* input = nullptr;
    // Virtual units, origin at the canvas centre, y downward.
    std::vector<vexl::Vec2> touchPositions;

private:
    // Whether touch i of the engine module is pressed, down or released.
    bool touchActive(int i);
    std::int32_t width() const { return screenMax ? *screenMax : 0; }
    std::int32_t height() const { return screenMin ? *screenMin : 0; }
};
