/*
 * Keeps a level object's float position and size in step with its collision shape, and supplies
 * neutral reactions for subclasses to override. Both constructors install a box, so later moves
 * and resizes have a shape to act on.
 */
#include "object/entity.h"

#include "collision/collision_box.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"

Entity::Entity(const std::string& imageFile, const std::string& imageName) : Drawable(imageFile, imageName) {
    giveBox();
}

Entity::Entity(const std::string& imageFile, const std::string& imageName, std::int32_t frames, std::int32_t xOffset,
               std::int32_t yOffset, std::int32_t width, std::int32_t height, double animationSpeed)
    : Drawable(imageFile, imageName, frames, xOffset, yOffset, width, height, animationSpeed) {
    giveBox();
}

void Entity::deleteEngineEntity(std::uint32_t id) {
    if (zr_Messenger::instance) {
        zr_Messenger::instance->send(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false), id);
    }
}

void Entity::giveBox() {
    // Width and height are still 0 here, because Drawable's constructor drops the sizes it is
    // passed: a 32 x 32 object starts with a 0 x 0 box until setSize runs.
    setBody(std::make_unique<CollisionBox>(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                           Vector2d()));
}

void Entity::setPosition(double px, double py) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    if (shape) {
        shape->setPosition(px, py);
    }
}

void Entity::setSize(std::int32_t w, std::int32_t h) {
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    if (shape) {
        shape->setSize(w, h);
    }
}

void Entity::trigger(std::int32_t /*value*/) {}

void Entity::onCollision(Quenvik* /*creature*/) {}

void Entity::forget(const Entity* /*object*/) {}

bool Entity::reactsToTouch() const {
    // touchable() keeps the first answer, so an override must not depend on state that changes
    // later.
    return true;
}
