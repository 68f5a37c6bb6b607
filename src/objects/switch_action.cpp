#include "objects/switch_action.h"

namespace {

// Seconds from the action's start to the delivery, and to its end.
constexpr double deliverDelay = 1.0;
constexpr double actionLength = 2.0;

} // namespace

SwitchAction::SwitchAction(std::int32_t value, Entity* target) : value(value), target(target) {
    // Stopped, with their whole duration left: they start at the front of the queue.
    endTimer.setDuration(actionLength);
    deliverTimer.setDuration(deliverDelay);
}
