/*
 * Forwards an object's registrations and sends to the one messenger, with the object's own id as
 * the key. Registering and sending need a live messenger, while unregistering and destruction also
 * work once it is gone.
 */
#include "zr_message/src/zr_message_listener.h"

#include "zr_message/src/zr_messenger.h"

zr_MessageListener::~zr_MessageListener() {
    // listen sets hasOwnLists and unlisten leaves it set, so an object whose listeners have all
    // left still has its emptied lists dropped, and one that had none skips the lookup.
    if (hasOwnLists && zr_Messenger::instance) {
        zr_Messenger::instance->dropEndedObject(id);
    }
}

void zr_MessageListener::onMessage(const zr_Message&) {}

std::vector<zr_MessageListener*> zr_MessageListener::getChildListeners() {
    return {};
}

void zr_MessageListener::sendMessage(const zr_Message& message) {
    zr_Messenger::instance->send(message, id);
}

void zr_MessageListener::listen(std::int32_t messageId, zr_MessageListener* listener) {
    hasOwnLists = true;
    zr_Messenger::instance->addEntityListener(id, messageId, listener);
}

// An entity freed after the messenger (a load still queued at the shut-down)
// has no lists left to leave.
void zr_MessageListener::unlisten(std::int32_t messageId, zr_MessageListener* listener) {
    if (zr_Messenger::instance) {
        zr_Messenger::instance->removeEntityListener(id, messageId, listener);
    }
}

void zr_MessageListener::listenGlobal(std::int32_t messageId, zr_MessageListener* listener) {
    zr_Messenger::instance->addListener(messageId, listener);
}

void zr_MessageListener::unlistenGlobal(std::int32_t messageId, zr_MessageListener* listener) {
    if (zr_Messenger::instance) {
        zr_Messenger::instance->removeListener(messageId, listener);
    }
}
