/*
 * Kills a "quenvella" and is then used up in any case; a "fat" creature uses it up only if
 * changeKind succeeds.
 */
#include "objects/salad.h"

#include "quenvik/quenvik.h"

Salad::Salad(std::int32_t px, std::int32_t py) : PowerUp("salad", "Salad", px, py) {}

void Salad::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    if (creature->typeName() == "quenvella") {
        creature->die();
        removeFlag = true;
    }
    if (creature->typeName() == "fat" && changeKind(*creature, "quenvik")) {
        removeFlag = true;
    }
}
