/*
 * Reduces one target to a point and merges it into the box being built.
 */
#include "camera/entity_constraint.h"

#include <algorithm>

EntityConstraint::EntityConstraint(Entity* target) : target(target) {
    active = true;
}

FramingBox EntityConstraint::getBox(FramingBox box) {
    // Handing back the caller's box makes the union in extendBox change nothing.
    if (target == nullptr || !target->shape || target->removeFlag) {
        return box;
    }
    // Borrowing the box's heights keeps a jump from moving the framing vertically.
    if (target->airborne) {
        return {target->x, box.minY, target->x, box.maxY};
    }
    return {target->x, target->y, target->x, target->y};
}

FramingBox EntityConstraint::extendBox(FramingBox box) {
    const FramingBox point = getBox(box);
    box.minX = std::min(box.minX, point.minX);
    box.maxX = std::max(box.maxX, point.maxX);
    if (target == nullptr || !target->airborne) {
        box.minY = std::min(box.minY, point.minY);
        box.maxY = std::max(box.maxY, point.maxY);
    }
    return box;
}

// The target is not owned, so the pointer must be dropped before the object goes away.
void EntityConstraint::forget(const Entity* object) {
    if (target == object) {
        target = nullptr;
    }
}
