#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_message/src/zr_message.h"
#include "zr_property/zr_property_value.h"

#include <string>
#include <vector>

// Fills containers of its entity's UI document from a fragment file below
// "ui/" ("zr_rocket.fragment"): each ZR_MESSAGE_UI_CONTAINER_FILL ("container",
// "id", "data" of key:value items separated by ';', where a backslash makes the
// next character plain) appends a "div" of class
// "fragment" whose content is the fragment with every %key% replaced. Every
// request is kept and replayed after the documents were reloaded.
class zr_RocketContainerComponent : public zr_Component {
public:
    void onMessage(const zr_Message& message) override;
    std::string getType() override;
    void update() override;
    void registerListeners() override;
    void unregisterListeners() override;
    void registerComponent() override;
    void unregisterComponent() override;
    // Binds the properties and reads the fragment file.
    void init() override;

    // The fragment text with the replacements of one "data" text.
    static std::string fillTemplate(const std::string& fragment, const std::string& data);

private:
    void fill(const zr_Message& request);
    std::string readFragment() const;

    // "zr_rocket.fragment", "fragment_content" and "zr_rocket.document", read
    // through their records at every use.
    std::string& fragmentName() const { return fragmentNameRecord->bound(std::string("fragment.rml")); }
    std::string& fragmentText() const { return fragmentTextRecord->bound(std::string()); }
    std::string& documentName() const { return documentNameRecord->bound(std::string()); }

    zr_PropertyValue* fragmentNameRecord = nullptr;
    zr_PropertyValue* fragmentTextRecord = nullptr;
    zr_PropertyValue* documentNameRecord = nullptr;
    std::vector<zr_Message> fillRequests; // every request, in arrival order
};
