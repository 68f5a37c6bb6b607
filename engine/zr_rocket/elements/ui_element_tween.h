#pragma once

#include "zr_rocket/tween/tween_manager.h"

#include "vexl/drawing_state.h"
#include "zrui/Zrui.h"

#include <memory>

// The element of the tags "tween" and "button": placed in a document, it wraps
// itself into a new "div" and, when sliding is enabled ("tween" always, a
// "button" when its style property "tween" is non-zero), slides in from beyond
// the screen's edge. A click on it is held back while every tween element of
// the context slides out, and delivered when its own slide-out has ended.
// Style properties: "tween-time" (slide duration in tween units, 0 automatic),
// "tween" (non-zero enables a button), "tween-type" (easing keyword) and
// "tween-side" ("W" left, otherwise right). Each update advances 0.16 units.
class UIElementTween : public zrui::Element, public zrui::EventListener {
public:
    // Registers the element for "tween" and "button" and the four properties.
    static void registerElement();

    explicit UIElementTween(const zrui::String& tag);
    // Removes its listeners; the wrapper stays in the document.
    ~UIElementTween() override;

    // Starts a slide in (out false) or out (out true) after a delay of 2 units.
    void start(bool out);

    // Holds back clicks on the element, and slides on "tween" events whose
    // parameter "type" is "out" or "in".
    void ProcessEvent(zrui::Event& event) override;
    // Advances the slide and places the element; delivers a held click once no
    // tween is left.
    void OnUpdate() override;
    void OnRender() override;
    void OnLayout() override;
    void OnPropertyChange(const zrui::PropertyNameList& changed_properties) override;
    // On its own placement: wraps itself, slides in and starts listening.
    void OnChildAdd(zrui::Element* child) override;

    // The animated horizontal offset in context units.
    float getOffsetX() const { return offsetX; }
    float getTweenTime() const { return tweenTime; }
    bool isTweenEnabled() const { return tweenEnabled; }
    EasingFunction getEasingFunction() const { return easingFunction; }
    zrui::Element* getWrapper() const { return wrapper; }
    bool isHoldingClick() const { return pendingClick != nullptr; }

    // Screen width in virtual units, the slide distance's measure; the
    // framework's by default (needs a window), replaceable for tests.
    static inline double (*screenWidth)() = vexl::getScreenWidth;

private:
    struct PendingClick {
        zrui::String type;
        zrui::Dictionary parameters;
    };

    // The library updates the element only while it slides or holds a click: an
    // idle element costs a step nothing, however many a page holds.
    void wantUpdatesWhileBusy();

    zrui::Context* eventContext = nullptr;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    zrui::Element* wrapper = nullptr; // owned by the document tree
    std::unique_ptr<PendingClick> pendingClick;
    float tweenTime = 10.0f;
    bool tweenEnabled = false;
    EasingFunction easingFunction = easing::backInOut;
    TweenManager tweenManager;
};
