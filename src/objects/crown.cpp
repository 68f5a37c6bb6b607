/*
 * Sets up a fixed-size skeleton object at the origin and blanks its colour when an animation ends.
 */
#include "objects/crown.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

Crown::Crown() : SpineEntity("crown", "", 1, 0, 0, 32, 32, 1.0, 42.0) {
    setSize(153, 146);
    setPosition(0, 0);
    kind = "Crown";
}

void Crown::step() {}

void Crown::draw() {}

void Crown::onMessage(const zr_Message& message) {
    // Done before the base class sees the message, while engineEntity is still as this test found
    // it.
    if (message.id == ZR_MESSAGE_ANIMATION_END && engineEntity) {
        engineEntity->getProperty("colour").setValue(std::uint32_t{0});
    }
    SpineEntity::onMessage(message);
}
