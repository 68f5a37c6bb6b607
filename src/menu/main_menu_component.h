#pragma once

#include "zr_entity/src/zr_component.h"

#include <string>

namespace zrui {
class Event;
}

// Called for a click on a menu button: the UI event (null when absent) and the
// user data given to the component.
using MainMenuCallback = void (*)(zrui::Event* event, void* userData);

// A menu button: turns the UI layer's click message on its entity into a plain
// call when the clicked element's id is its own. Every button of a document sits
// on the document's entity and hears every click there.
class MainMenuComponent : public zr_Component {
public:
    // A null callback makes clicks do nothing.
    MainMenuComponent(const std::string& elementId, MainMenuCallback callback, void* userData);

    void onMessage(const zr_Message& message) override;
    std::string getType() override;
    void update() override {}
    void registerListeners() override;
    void unregisterListeners() override;
    // In no module's list: it has no per-step work.
    void registerComponent() override {}
    void unregisterComponent() override {}
    void init() override {}

private:
    MainMenuCallback callback;
    void* userData;
    std::string elementId;
};
