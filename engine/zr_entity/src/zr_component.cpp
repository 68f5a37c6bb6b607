/*
 * Connects a component to its entity, for sending messages and for reading the entity's paused
 * flag.
 */
#include "zr_entity/src/zr_component.h"

#include "zr_entity/src/zr_entity.h"

void zr_Component::sendToEntity(const zr_Message& message) {
    entity->sendMessage(message);
}

bool zr_Component::isPaused() {
    if (!entity || !entity->getPausedStorage()) {
        return true;
    }
    return *entity->getPausedStorage();
}
