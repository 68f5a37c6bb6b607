/*
 * Works purely on messages: init binds the two records, and onMessage copies one into the other.
 * init must have run before a reset message arrives, since the record pointers are null until
 * then.
 */
#include "zr_components/zr_position_reset_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

std::string zr_PositionResetComponent::getType() {
    return "zr_PositionResetComponent";
}

void zr_PositionResetComponent::update() {}

void zr_PositionResetComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_RESET_POSITION, this);
}

void zr_PositionResetComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_RESET_POSITION, this);
}

void zr_PositionResetComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_PositionResetComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_PositionResetComponent::init() {
    position = entity->bindRecord("position", zr_Vector3{0, 0, 0});
    resetPosition = entity->bindRecord("reset_position", zr_Vector3{100, 100, 50});
}

void zr_PositionResetComponent::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_RESET_POSITION) {
        // Assigns through what bound returns, so the record itself changes without a setProperty
        // call. The fallback values repeat those in init; keep the two places in step.
        position->bound(zr_Vector3{0, 0, 0}) = resetPosition->bound(zr_Vector3{100, 100, 50});
    }
}
