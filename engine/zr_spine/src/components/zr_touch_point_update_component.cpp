/*
 * Copies touch 0 into four records of its entity at each update, so that other components see the
 * pointer as ordinary properties. init has to bind the records before the first update writes
 * through them.
 */
#include "zr_spine/src/components/zr_touch_point_update_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_render/zr_render.h"

std::string zr_TouchPointUpdateComponent::getType() {
    return "zr_TouchPointUpdateComponent";
}

void zr_TouchPointUpdateComponent::init() {
    position = entity->bindRecord("position", zr_Vector3{0.0f, 0.0f, 0.0f});
    collisionDisabled = entity->bindRecord("collision_disabled", false);
    button = entity->bindRecord("button", std::int32_t{0});
    state = entity->bindRecord("state", std::int32_t{0});
}

void zr_TouchPointUpdateComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_TouchPointUpdateComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_TouchPointUpdateComponent::update() {
    const zr_Touch touch = zr_Input::instance->getTouch(0);
    const zr_Vector2 scene = zr_Render::instance->screenToWorld(touch.x, touch.y);
    // A reference into the record: assigning x and y changes the entity directly, and z keeps the
    // depth it was given.
    zr_Vector3& at = position->bound(zr_Vector3{0.0f, 0.0f, 0.0f});
    at.x = scene.x;
    at.y = scene.y;
    button->bound(std::int32_t{0}) = touch.identifier;
    state->bound(std::int32_t{0}) = static_cast<std::int32_t>(touch.state);
    // A state of 0 has no bits set, so collision is off; any other state turns it on.
    collisionDisabled->bound(false) = touch.state == 0;
}
