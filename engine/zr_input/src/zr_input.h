#pragma once

#include "zr_message/src/zr_message_listener.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexl {
class Controller;
}

constexpr int MAX_PLAYERS = 4;
constexpr int MAX_TOUCHES = 10;

// Keys of a player's row, zr_KeyFirst to zr_KeySelect; zr_KeysLast ends the range.
enum zr_Key : int {
    zr_KeyFirst = 0,
    zr_DPadUp,
    zr_DPadDown,
    zr_DPadLeft,
    zr_DPadRight,
    zr_sThumbLUp,
    zr_sThumbLDown,
    zr_sThumbLLeft,
    zr_sThumbLRight,
    zr_sThumbRUp,
    zr_sThumbRDown,
    zr_sThumbRLeft,
    zr_sThumbRRight,
    zr_Key1,
    zr_Key2,
    zr_Key3,
    zr_Key4,
    zr_ShoulderLUp,
    zr_ShoulderLDown,
    zr_ShoulderRUp,
    zr_ShoulderRDown,
    zr_KeyStart,
    zr_KeySelect,
    zr_KeysLast
};

// State bits of a zr_Touch.
enum zr_TouchState : std::uint32_t { PRESSED = 1, DOWN = 2, RELEASED = 4 };
inline constexpr const char* zr_TouchStateNames[] = {"PRESSED", "DOWN", "RELEASED"};

// One touch as a query answers it.
struct zr_Touch {
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t identifier = 0;
    std::uint32_t state = 0; // zr_TouchState bits
    bool down = false;
    bool pressed = false;
    bool released = false;
};

// The engine's input module: runs the framework's input step, follows the
// connected controllers, and answers key and touch queries from tables that
// other code writes (no device feeds them).
class zr_Input : public zr_MessageListener {
public:
    struct TouchRecord {
        std::int32_t x = 0;
        std::int32_t y = 0;
        bool down = false;
        std::int32_t identifier = 0;
    };

    // Needs the framework's window and the messenger: registers the controller
    // callback, runs one input step, listens for the pause messages.
    zr_Input();
    // Stops listening and removes its controller callback.
    ~zr_Input() override;
    zr_Input(const zr_Input&) = delete;
    zr_Input& operator=(const zr_Input&) = delete;

    // ZR_MESSAGE_PAUSE sets paused, ZR_MESSAGE_RESUME clears it.
    void onMessage(const zr_Message& message) override;
    // The framework's input step.
    void update();
    // Keymaps are not read; any name is accepted.
    void loadKeymap(const std::string& file);

    // current clamped to [-1, 1]. A player or key out of range answers 0 after
    // an assertion.
    double getDown(int key, int playerNum);
    // current when it is not 0 and previous is 0, else 0.
    double getPressed(int key, int playerNum);
    // previous when current is 0, else 0.
    double getReleased(int key, int playerNum);
    // The touch at the index; an empty touch outside 0 to 9.
    zr_Touch getTouch(int i);

    // Re-reads the connected controllers; inputMode 2 without any, else 0.
    void refreshControllers();
    std::vector<std::shared_ptr<vexl::Controller>> getControllers() const;

    std::int32_t inputMode = 2;
    double current[MAX_PLAYERS][zr_KeysLast] = {};
    double previous[MAX_PLAYERS][zr_KeysLast] = {};
    TouchRecord touches[MAX_TOUCHES] = {};
    TouchRecord previousTouches[MAX_TOUCHES] = {};
    bool paused = false;

    // The one input module, null outside the engine's start-up and shut-down.
    static inline zr_Input* instance = nullptr;

private:
    // Whether the player and key name a slot, asserting when they do not.
    static bool validSlot(int key, int playerNum);

    std::vector<std::shared_ptr<vexl::Controller>> controllers;
};
