/*
 * Ties one element of a page to one callback. A page carries one such component per button; each
 * hears the entity's click messages and acts on those whose id equals its own.
 */
#include "menu/main_menu_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

MainMenuComponent::MainMenuComponent(const std::string& elementId, MainMenuCallback callback, void* userData)
    : callback(callback), userData(userData), elementId(elementId) {}

std::string MainMenuComponent::getType() { return "main_menu"; }

void MainMenuComponent::registerListeners() { entity->listen(ZR_MESSAGE_UI_CLICK, this); }

void MainMenuComponent::unregisterListeners() { entity->unlisten(ZR_MESSAGE_UI_CLICK, this); }

void MainMenuComponent::onMessage(const zr_Message& message) {
    // Only clicks arrive here.
    const zr_MessageArgument* id = message.findArgument("id");
    // Set flag and type are checked before getValue reads the argument as a string; the event
    // pointer below gets the same treatment.
    const bool hasId = id && id->value.set && id->value.type == ZR_TYPE_STRING;
    if ((hasId ? id->value.getValue<std::string>() : std::string()) != elementId) {
        return;
    }
    const zr_MessageArgument* event = message.findArgument("event");
    void* eventPointer = event && event->value.set && event->value.type == ZR_TYPE_VOID ? event->value.getValue<void*>()
                                                                                         : nullptr;
    if (callback) {
        // eventPointer may be null, so a callback has to test it before reading. userData is
        // passed on as stored.
        callback(static_cast<zrui::Event*>(eventPointer), userData);
    }
}
