/*
 * Gives pick-ups a non-solid 32 x 32 box and a shared way to change a creature's kind. Derived
 * classes call changeKind on a touch and set their remove flag only if it returns true.
 */
#include "objects/power_up.h"

#include <memory>

#include "collision/collision_box.h"
#include "map/map.h"
#include "quenvik/quenvik.h"

PowerUp::PowerUp(const std::string& skeletonKind, const std::string& className, std::int32_t px, std::int32_t py)
    : SpineEntity(skeletonKind, "", 1, 0, 0, 32, 32, 1.0, 50.0) {
    solid = false;
    setBody(std::make_unique<CollisionBox>(0, 0, 32, 32, Vector2d()));
    setPosition(px, py);
    kind = className;
}

void PowerUp::step() {}

void PowerUp::draw() {}

bool PowerUp::changeKind(Quenvik& creature, const std::string& key) {
    if (creature.map == nullptr || creature.map->kinds == nullptr) {
        return false;
    }
    creature.setType((*creature.map->kinds)[key]);
    return true;
}
