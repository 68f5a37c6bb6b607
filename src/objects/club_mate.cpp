/*
 * Adds 10 to the jump height in the type record the touching creature refers to, then marks itself
 * for removal; two bottles add 20.
 */
#include "objects/club_mate.h"

#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"

ClubMate::ClubMate(std::int32_t px, std::int32_t py) : PowerUp("clubmate", "ClubMate", px, py) {}

void ClubMate::onCollision(Quenvik* creature) {
    if (creature) {
        creature->getType().jump_height += 10.0;
        removeFlag = true;
    }
}
