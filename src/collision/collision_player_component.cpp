#include "collision/collision_player_component.h"

#include "game/game.h"
#include "game/player_input.h"
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// The game's steering; none while there is no game or no player input.
double playerSteering() {
    if (!Game::exists()) {
        return 0.0;
    }
    PlayerInput* input = Game::instance().playerInput;
    return input ? input->steering() : 0.0;
}

} // namespace

void CollisionPlayerComponent::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_CONTACT_BEGIN && zr_Input::instance) {
        // Stays until the next contact begin of any creature: nothing else
        // writes the engine's key values.
        zr_Input::instance->current[0][zr_DPadRight] = playerSteering();
    }
    zr_CollisionPlayerComponent::onMessage(message);
}
