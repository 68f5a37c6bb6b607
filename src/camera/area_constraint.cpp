/*
 * Keeps a fixed point in the view while leaders that touched the area are near and the linger time
 * runs. Collisions fill the tracked list and step empties it.
 */
#include "camera/area_constraint.h"

#include <algorithm>
#include <cmath>

#include "quenvik/quenvik.h"

AreaConstraint::AreaConstraint() {
    lingerTimer.start();
}

void AreaConstraint::step() {
    if (tracked.empty()) {
        active = false;
        return;
    }
    for (auto it = tracked.begin(); it != tracked.end(); ++it) {
        const Quenvik* leader = *it;
        if (leader->removeFlag || std::fabs(leader->x - x) > range) {
            // Erasing invalidates the iterator, so the step ends here. If this was the last
            // leader, active turns false only in the next step.
            tracked.erase(it);
            return;
        }
    }
    if (lingerTimer.expired()) {
        active = false;
    }
}

void AreaConstraint::onCollision(Quenvik* creature) {
    if (!creature->leader) {
        return;
    }
    active = true;
    lingerTimer.reset(true);
    if (std::find(tracked.begin(), tracked.end(), creature) == tracked.end()) {
        tracked.push_back(creature);
    }
}

FramingBox AreaConstraint::getBox(FramingBox /*box*/) {
    return {x, y, x, y};
}

FramingBox AreaConstraint::extendBox(FramingBox box) {
    return {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
}

// Compares addresses only; without this, step would read a deleted leader.
void AreaConstraint::forget(const Entity* object) {
    std::erase(tracked, object);
}
