/*
 * Ties a UI document to an entity and passes traffic both ways: clicks in the document become
 * entity messages, and entity messages change or focus elements. Registering loads the document
 * and attaches the click listener; releaseDocument undoes both. The documentHeld flag lets the
 * deletion message and unregisterComponent both ask for the release while only the first one
 * carries it out. init has to run before the rest, because the document and file names are read
 * through the records it binds.
 */
#include "zr_rocket/components/zr_rocket_component.h"

#include "zr_rocket/zr_rocket.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {
constexpr const char* tag = "ZR_ROCKET";

// A missing, unset or non-string argument gives the fallback; the type is tested before getValue
// reads the value as a string.
std::string readString(const zr_Message& message, zr_StringHash key, const std::string& fallback) {
    const zr_MessageArgument* argument = message.findArgument(key);
    if (!argument || !argument->value.set || argument->value.type != ZR_TYPE_STRING) {
        return fallback;
    }
    return argument->value.getValue<std::string>();
}

// Accepts an id as unsigned, signed or string hash. A signed value is converted modulo 2^32, so -1
// becomes 4294967295; other types and a missing argument give 0.
std::uint32_t readUint(const zr_Message& message, zr_StringHash key) {
    const zr_MessageArgument* argument = message.findArgument(key);
    if (!argument || !argument->value.set) {
        return 0;
    }
    switch (argument->value.type) {
    case ZR_TYPE_UINT:
        return argument->value.getValue<std::uint32_t>();
    case ZR_TYPE_INT:
        return static_cast<std::uint32_t>(argument->value.getValue<std::int32_t>());
    case ZR_TYPE_STRING_HASH:
        return argument->value.getValue<zr_StringHash>().GetHash();
    default:
        return 0;
    }
}
} // namespace

std::string zr_RocketComponent::getType() { return "zr_rocket"; }

void zr_RocketComponent::update() {}

void zr_RocketComponent::init() {
    fileRecord = entity->bindRecord("zr_rocket.file", std::string());
    documentRecord = entity->bindRecord("zr_rocket.document", std::string());
    entity->bindProperty("zr_rocket.screenspace", false);
    entity->bindProperty("position", zr_Vector3{});
}

const std::string& zr_RocketComponent::fileName() const { return fileRecord->bound(std::string()); }

const std::string& zr_RocketComponent::documentName() const { return documentRecord->bound(std::string()); }

std::uint32_t zr_RocketComponent::documentId() const { return zr_StringHash(documentName()).GetHash(); }

// Requests come through the entity, document events through the global list. unregisterListeners
// mirrors these five calls, so a change here needs the same change there.
void zr_RocketComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_UI_SET_RML, this);
    entity->listen(ZR_MESSAGE_UI_FOCUS, this);
    entity->listen(ZR_MESSAGE_DELETE_ENTITY, this);
    listenGlobal(ZR_MESSAGE_UI_DOCUMENT_CLOSED, this);
    listenGlobal(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, this);
}

void zr_RocketComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_UI_SET_RML, this);
    entity->unlisten(ZR_MESSAGE_UI_FOCUS, this);
    entity->unlisten(ZR_MESSAGE_DELETE_ENTITY, this);
    unlistenGlobal(ZR_MESSAGE_UI_DOCUMENT_CLOSED, this);
    unlistenGlobal(ZR_MESSAGE_UI_DOCUMENTS_RELOADED, this);
}

void zr_RocketComponent::registerComponent() {
    const std::uint32_t id = documentId();
    // Loaded first, because the click listener is attached to the document by its id.
    // releaseDocument must repeat the same id, event name and flag to detach it.
    zr_Rocket::instance->loadDocument(id, fileName());
    documentHeld = true;
    zr_Rocket::instance->addEventListener(id, "click", this, false);
    zr_EntityManager::instance->addComponent(this);
}

void zr_RocketComponent::unregisterComponent() {
    // The manager may already be gone at this point; the document is released either way.
    if (zr_EntityManager::instance) {
        zr_EntityManager::instance->removeComponent(this);
    }
    releaseDocument();
}

void zr_RocketComponent::releaseDocument() {
    if (!documentHeld) {
        return;
    }
    // Cleared before the calls below, so a second request arriving during the unload finds nothing
    // left to release.
    documentHeld = false;
    if (zr_Rocket::instance) {
        // The id is hashed anew from the property, so the name must still be the one used in
        // registerComponent for the same document to be released.
        const std::uint32_t id = documentId();
        zr_Rocket::instance->removeEventListener(id, "click", this, false);
        zr_Rocket::instance->unloadDocument(id);
    }
}

void zr_RocketComponent::onMessage(const zr_Message& message) {
    switch (message.id) {
    case ZR_MESSAGE_DELETE_ENTITY:
        releaseDocument();
        break;
    case ZR_MESSAGE_UI_SET_RML:
    case ZR_MESSAGE_UI_FOCUS: {
        const std::uint32_t id = documentId();
        // Tested before getDocument, whose result is dereferenced below without a check of its
        // own.
        if (!zr_Rocket::instance || !zr_Rocket::instance->isDocumentLoaded(id)) {
            ZR_LOG(2, tag, "Document '%s' is not loaded", documentName().c_str());
            break;
        }
        // A request without an "id" text addresses the element called "window".
        const std::string elementId = readString(message, "id", "window");
        zrui::Element* element = zr_Rocket::instance->getDocument(id)->GetElementById(elementId);
        if (!element) {
            ZR_LOG(2, tag, "Could not find element '%s' in '%s'", elementId.c_str(), fileName().c_str());
            break;
        }
        if (message.id == ZR_MESSAGE_UI_SET_RML) {
            element->SetInnerRML(readString(message, "rml", ""));
        } else {
            element->Focus();
        }
        break;
    }
    case ZR_MESSAGE_UI_DOCUMENT_CLOSED:
        // The message is global and concerns any document, so the ids are compared first. The
        // deletion goes to the own entity, where the listener set in registerListeners leads to
        // the release above.
        if (readUint(message, "document") == documentId()) {
            sendToEntity(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        }
        break;
    case ZR_MESSAGE_UI_DOCUMENTS_RELOADED:
        // The document is fetched by id at every use, so the reloaded one is
        // found by the next request; one that went away meanwhile is only noted.
        if (zr_Rocket::instance && !zr_Rocket::instance->isDocumentLoaded(documentId())) {
            ZR_LOG(2, tag, "Document '%s' is no longer loaded", documentName().c_str());
        }
        break;
    default:
        break;
    }
}

void zr_RocketComponent::ProcessEvent(zrui::Event& event) {
    zrui::Element* target = event.GetTargetElement();
    const std::string type = event.GetType();
    // An event without a target gets an empty tag and id; it passes the class test below and is
    // still reported.
    const std::string tagName = target ? target->GetTagName() : std::string();
    const std::string id = target ? target->GetId() : std::string();
    ZR_LOG(6, tag, "Sending event '%s' element '%s' with id '%s' in '%s'", type.c_str(), tagName.c_str(), id.c_str(),
           fileName().c_str());
    // This is a substring test on the whole class text, so a class such as "tab-disabled" silences
    // the element too.
    if (target && target->GetClassNames().find("disabled") != std::string::npos) {
        return;
    }
    // The messages carry the address of the event, not a copy, so receivers may use it only while
    // the event is being processed.
    const zr_PropertyValue eventPointer(static_cast<void*>(&event));
    if (type == "click") {
        sendToEntity(zr_Message(ZR_MESSAGE_UI_CLICK, true)
                         .addArgument("id", zr_PropertyValue(id))
                         .addArgument("tag", zr_PropertyValue(tagName))
                         .addArgument("event", eventPointer));
        if (tagName == "button") {
            sendToEntity(zr_Message(ZR_MESSAGE_UI_BUTTON, true)
                             .addArgument("id", zr_PropertyValue(id))
                             .addArgument("event", eventPointer));
        }
    }
    sendToEntity(zr_Message(ZR_MESSAGE_UI_EVENT, true)
                     .addArgument("id", zr_PropertyValue(id))
                     .addArgument("tag", zr_PropertyValue(tagName))
                     .addArgument("type", zr_PropertyValue(type))
                     .addArgument("event", eventPointer));
}
