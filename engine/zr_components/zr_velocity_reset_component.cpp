/*
 * Applies a stored velocity when the reset message arrives. init binds three records and must run
 * before the first message, as onMessage uses their pointers unchecked. Where the value goes is
 * decided per message: to the Box2D body if the entity has one, else to the property.
 */
#include "zr_components/zr_velocity_reset_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <box2d/box2d.h>

std::string zr_VelocityResetComponent::getType() {
    return "zr_VelocityResetComponent";
}

void zr_VelocityResetComponent::update() {}

void zr_VelocityResetComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_RESET_VELOCITY, this);
}

void zr_VelocityResetComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_RESET_VELOCITY, this);
}

void zr_VelocityResetComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_VelocityResetComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_VelocityResetComponent::init() {
    velocity = entity->bindRecord("velocity", zr_Vector2{0, 0});
    resetVelocity = entity->bindRecord("reset_velocity", zr_Vector2{1, 1});
    body = entity->bindRecord("b2body", static_cast<void*>(nullptr));
}

void zr_VelocityResetComponent::onMessage(const zr_Message& message) {
    if (message.id != ZR_MESSAGE_RESET_VELOCITY) {
        return;
    }
    const zr_Vector2 reset = resetVelocity->bound(zr_Vector2{1, 1});
    // The pointer is read from the record on each message and not cached, so a body that is set or
    // cleared after init is noticed.
    if (void* physics = body->bound(static_cast<void*>(nullptr))) {
        // Box2D leaves a static body alone and wakes a body for a non-zero velocity.
        static_cast<b2Body*>(physics)->SetLinearVelocity(b2Vec2(reset.x, reset.y));
    } else {
        // Reached only while "b2body" is null; with a body, this handler leaves the "velocity"
        // property alone.
        velocity->bound(zr_Vector2{0, 0}) = reset;
    }
}
