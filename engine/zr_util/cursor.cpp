/*
 * Toggles the mouse cursor's visibility; hiding it first messages each touch point entity, so with
 * none present only the visibility changes.
 */
#include "zr_util/cursor.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <vexl/input.h>

void showCursor() {
    vexl::setMouseVisible(true);
}

void hideCursor() {
    for (zr_Entity* touchPoint : zr_EntityManager::instance->findEntitiesByType("zr_touchpoint")) {
        touchPoint->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    }
    vexl::setMouseVisible(false);
}
