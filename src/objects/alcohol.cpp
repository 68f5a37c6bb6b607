/*
 * Asks changeKind to make a touching "quenvik" an "inverted"; the item is used up only when that
 * succeeds.
 */
#include "objects/alcohol.h"

#include "quenvik/quenvik.h"

Alcohol::Alcohol(std::int32_t px, std::int32_t py) : PowerUp("alcohol", "Alcohol", px, py) {}

void Alcohol::onCollision(Quenvik* creature) {
    if (creature && creature->typeName() == "quenvik" && changeKind(*creature, "inverted")) {
        removeFlag = true;
    }
}
