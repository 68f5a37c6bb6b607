#pragma once

#include "zr_collision/src/components/zr_collision_player_component.h"

// A creature's physics body. At the start of every contact it first hands the
// player's steering, whatever the input method, to the engine's component
// through the engine input's right d-pad value of player 0, which that
// component reads to tell whether the player steers.
class CollisionPlayerComponent : public zr_CollisionPlayerComponent {
public:
    void onMessage(const zr_Message& message) override;
};
