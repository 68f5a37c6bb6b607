/*
 * Configures a floating patrol enemy, leaving movement and contacts to MovingEnemy.
 */
#include "objects/shark.h"

#include "collision/collision_body.h"

Shark::Shark(std::int32_t px, std::int32_t py, std::int32_t patrol) : MovingEnemy("shark", "", px, py, patrol, true) {
    shape->offset = Vector2d(0, -40);
    finishBuilding(100, 100, px, py, "schweben_zwinkern");
}
