#pragma once

#include "game/player_input.h"

#include "engine_test_support.h"

#include "zr_persistence/zr_persistence.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_messenger.h"

#include <vexl/window.h>

#include <SDL.h>

#include <memory>

namespace zr_test {

// A window with the engine pieces the player input reads (messenger, settings
// from an empty folder, input module), and the player input itself, bound to a
// 1280 × 720 screen (W 1280, H 720).
class PlayerInputRig {
public:
    PlayerInputRig(int windowWidth, int windowHeight) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        zr_Messenger::instance = new zr_Messenger;
        zr_Persistence::instance = new zr_Persistence;
        vexl::showWindow("player input", windowWidth, windowHeight, false, {16, 9}, {16, 9});
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        zr_Input::instance = new zr_Input;
        player = std::make_unique<PlayerInput>();
        player->bindScreen(screenMax, screenMin, scale);
    }
    ~PlayerInputRig() {
        player.reset();
        delete zr_Input::instance;
        zr_Input::instance = nullptr;
        vexl::destroyWindow();
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
    }
    PlayerInputRig(const PlayerInputRig&) = delete;
    PlayerInputRig& operator=(const PlayerInputRig&) = delete;

    zr_Input& input() { return *zr_Input::instance; }

    TempWorkingDir dir; // no settings files: every default
    ScopedTraits traits;
    std::int32_t screenMax = 1280;
    std::int32_t screenMin = 720;
    double scale = 1280 / 480.0;
    std::unique_ptr<PlayerInput> player;
};

// Queues a key event for the next input update.
inline void pushKey(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

} // namespace zr_test
