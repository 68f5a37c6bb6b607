/*
 * Asks changeKind to make a touching "quenvik" a "diver"; the item is used up only when that
 * succeeds.
 */
#include "objects/air_tank.h"

#include "quenvik/quenvik.h"

AirTank::AirTank(std::int32_t px, std::int32_t py) : PowerUp("airtank", "AirTank", px, py) {}

void AirTank::onCollision(Quenvik* creature) {
    if (creature && creature->typeName() == "quenvik" && changeKind(*creature, "diver")) {
        removeFlag = true;
    }
}
