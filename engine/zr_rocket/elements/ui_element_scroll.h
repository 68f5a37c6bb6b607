#pragma once

#include "zr_util/timer.h"

#include "zrui/Zrui.h"

// The element of the tag "scroll": a vertically scrolling area dragged by the
// pointer, gliding on after a flick, that holds back every event passing
// through it for half a second after its creation and after each drag, so that
// a drag over a list does not end as a click on an entry. Positions are context
// units; speeds use the UI library's clock, the guard the engine clock.
class UIElementScroll : public zrui::Element, public zrui::EventListener {
public:
    // Registers the element for the tag "scroll" with the library's factory.
    static void registerElement();

    explicit UIElementScroll(const zrui::String& tag);
    // Removes the context listeners added when the element joined a document.
    ~UIElementScroll() override;

    // Drag handling and the guard; as the context's listener it hears the end
    // and the movement of a drag anywhere.
    void ProcessEvent(zrui::Event& event) override;
    // Applies the glide in whole units.
    void OnUpdate() override;
    // On its own addition to a document: listens on the context for "mouseup"
    // and "mousemove".
    void OnChildAdd(zrui::Element* child) override;

private:
    static float libraryTime();

    zrui::Context* context = nullptr;
    bool dragging = false;
    int lastY = 0;
    int startY = 0;
    float downTime = 0.0f;
    float lastUpdateTime = 0.0f;
    float scrollRemainder = 0.0f; // glide distance not yet applied
    float velocity = 0.0f;        // units per second, positive moves the content up
    Timer clickGuard;
};
