#pragma once

#include <cstdint>

#include "zr_util/timer.h"

class Entity;
class EntityConstraint;

// One pending delivery of a switch's value to one of its targets. Both timers
// start when the action reaches the front of its switch's queue: the target is
// triggered after the shorter one, the action ends after the longer one.
struct SwitchAction {
    SwitchAction(std::int32_t value, Entity* target);

    std::int32_t value = 0;
    // Not owned; null once the target was deleted.
    Entity* target = nullptr;
    // The camera keeps the target in view while the action runs; null until it
    // first runs. Owned by the level's constraint list.
    EntityConstraint* constraint = nullptr;
    Timer endTimer;
    Timer deliverTimer;
    bool delivered = false;
};
