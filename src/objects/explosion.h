#pragma once

#include "object/entity.h"

class Map;

// A 64 x 64 blast placed near a point with a random offset: it sounds, shakes
// the level's camera and rises 3 units a step. It never removes itself; whoever
// adds one to a level removes it. Nothing in the game makes one yet.
class Explosion : public Entity {
public:
    // The offset on each axis is a draw of the runtime generator modulo the
    // spread (whole numbers; a spread below 1 counts as 1) moved back by 32;
    // the first draw gives y, the second x. The level is the running one when
    // none is given.
    Explosion(float x, float y, double spreadX, double spreadY, Map* level = nullptr);

    // Rises 3 units.
    void step() override;
    // Nothing.
    void draw() override;
};
