#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

#include "zrui/Event.h"

#include <cstdint>
#include <string>

// Shows the UI document of its entity while the entity is in the scene tree
// and turns clicks inside it into messages to the entity, in this order and
// with propagation: ZR_MESSAGE_UI_CLICK, ZR_MESSAGE_UI_BUTTON (on "button"
// elements) and ZR_MESSAGE_UI_EVENT; a target whose class text contains
// "disabled" sends nothing. Carries out ZR_MESSAGE_UI_SET_RML and
// ZR_MESSAGE_UI_FOCUS, and deletes its entity on ZR_MESSAGE_UI_DOCUMENT_CLOSED
// for its own document. The document id is the hash of "zr_rocket.document";
// the document is looked up by that id at every use.
class zr_RocketComponent : public zr_Component, public zrui::EventListener {
public:
    void onMessage(const zr_Message& message) override;
    std::string getType() override;
    void update() override;
    void registerListeners() override;
    void unregisterListeners() override;
    // Loads and shows the document and listens for its clicks.
    void registerComponent() override;
    // Stops listening and unloads the document.
    void unregisterComponent() override;
    void init() override;

    // Clicks inside the document.
    void ProcessEvent(zrui::Event& event) override;

    // The hash of the current "zr_rocket.document" text.
    std::uint32_t documentId() const;

private:
    // Unloads the document once: after a deletion message the entity's own
    // deletion follows later, when a new page of the same file (the same id)
    // may already be loaded.
    void releaseDocument();

    // "zr_rocket.file" and "zr_rocket.document", read through their records at
    // every use.
    const std::string& fileName() const;
    const std::string& documentName() const;

    zr_PropertyValue* fileRecord = nullptr;
    zr_PropertyValue* documentRecord = nullptr;
    bool documentHeld = false;
};
