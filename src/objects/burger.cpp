/*
 * Turns a touching creature "fat", or kills one that is "fat" already. For the two kinds it can
 * fatten, the order is change of kind, removal of the burger, count, then the push out of solid
 * objects. Creatures of other kinds leave the burger lying.
 */
#include "objects/burger.h"

#include "collision/collision_body.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"
#include "math/saturating.h"

Burger::Burger(std::int32_t px, std::int32_t py) : PowerUp("burger", "Burger", px, py) {}

void Burger::onCollision(Quenvik* creature) {
    if (creature == nullptr) {
        return;
    }
    const std::string kindName = creature->typeName();
    if (kindName == "quenvik" || kindName == "quenvella") {
        // A refused change leaves the burger in place and uncounted.
        if (!changeKind(*creature, "fat")) {
            return;
        }
        removeFlag = true;
        if (creature->statistics) {
            creature->statistics->burgers_eaten = saturatingAdd(creature->statistics->burgers_eaten, 1);
        }
        // The fatter creature stands just left of every solid object it now
        // overlaps; the last one in the level's order decides.
        for (const Entity* object : creature->map->entities) {
            if (object->solid && object->collidesWith(*creature)) {
                // Uses the width after the change of kind: an object at 400 and a width of 60 put
                // the creature at 339.9. Its y is left alone.
                creature->x = static_cast<float>(
                    static_cast<double>(object->shape->getX() - creature->getType().collisionWidth) - 0.1);
            }
        }
    } else if (kindName == "fat") {
        creature->die();
        removeFlag = true;
    }
}
