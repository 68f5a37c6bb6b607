/*
 * Picks the new kind from the creature's current one and is used up only if changeKind succeeds.
 */
#include "objects/sex_up.h"

#include "quenvik/quenvik.h"

SexUp::SexUp(std::int32_t px, std::int32_t py) : PowerUp("sexup", "SexUp", px, py) {}

void SexUp::onCollision(Quenvik* creature) {
    if (creature && changeKind(*creature, creature->typeName() == "quenvella" ? "quenvik" : "quenvella")) {
        removeFlag = true;
    }
}
