/*
 * Converts a touching creature and is used up only when changeKind reports success.
 */
#include "objects/pogo_stick.h"

#include "quenvik/quenvik.h"

PogoStick::PogoStick(std::int32_t px, std::int32_t py) : PowerUp("pogostick", "PogoStick", px, py) {}

void PogoStick::onCollision(Quenvik* creature) {
    if (creature && creature->typeName() != "pogo" && changeKind(*creature, "pogo")) {
        removeFlag = true;
    }
}
