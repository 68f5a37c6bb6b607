/*
 * Raises the creature's noJump flag on touch and does not lower it, so leaving the area needs no
 * handling here.
 */
#include "objects/no_jump.h"

#include "quenvik/quenvik.h"

NoJump::NoJump(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h) : Area("nojump", px, py, w, h) {}

NoJump::NoJump(std::int32_t px, std::int32_t py) : Area("nojump", px, py) {}

void NoJump::onCollision(Quenvik* creature) {
    if (creature) {
        creature->noJump = true;
    }
}
