/*
 * Slides UI elements sideways and holds a click back until its element has slid away. Joining a
 * document wraps the element in a div, starts the slide in and adds the listeners. A click on an
 * enabled element is stored and sent on as a "tween" event of type "out", which the elements
 * listening on the context answer with their own slide. OnUpdate advances the tween that writes
 * offsetX, places the element and finally dispatches the stored click.
 */
#include "zr_rocket/elements/ui_element_tween.h"

#include <utility>

namespace {
// Tween units per element update.
constexpr float updateStep = 0.16f;
// In tween units, like the duration: 2.0 / 0.16 = 12.5, so the delay runs out during the 13th
// update.
constexpr double slideDelay = 2.0;

EasingFunction easingByKeyword(const zrui::String& keyword) {
    static const std::pair<const char*, EasingFunction> table[] = {
        {"backInOut", easing::backInOut},   {"linear", easing::linear},     {"elasticInOut", easing::elasticInOut},
        {"bounceInOut", easing::bounceInOut}, {"expInOut", easing::expInOut}, {"powInOut", easing::powInOut},
        {"sineInOut", easing::sineInOut},
    };
    for (const auto& [name, function] : table) {
        if (keyword == name) {
            return function;
        }
    }
    // An unknown or differently capitalised keyword falls back to the default of "tween-type".
    return easing::backInOut;
}

bool isDisabled(const zrui::Event& event) {
    const zrui::Element* target = event.GetTargetElement();
    return target && target->GetClassNames().find("disabled") != zrui::String::npos;
}
} // namespace

void UIElementTween::registerElement() {
    for (const char* tag : {"tween", "button"}) {
        zrui::ElementInstancer* instancer = new zrui::ElementInstancerGeneric<UIElementTween>();
        zrui::Factory::RegisterElementInstancer(tag, instancer);
        instancer->RemoveReference();
    }
    zrui::StyleSheetSpecification::RegisterProperty("tween-time", "0", false, false).AddParser("number");
    zrui::StyleSheetSpecification::RegisterProperty("tween", "0", false, false).AddParser("number");
    zrui::StyleSheetSpecification::RegisterProperty("tween-type", "backInOut", false, false).AddParser("string");
    zrui::StyleSheetSpecification::RegisterProperty("tween-side", "O", false, false).AddParser("string");
}

UIElementTween::UIElementTween(const zrui::String& tag) : zrui::Element(tag) {}

UIElementTween::~UIElementTween() {
    // Set only when the element joined a document, so one that never did has no listeners to
    // remove.
    if (eventContext) {
        RemoveEventListener("click", this, false);
        eventContext->RemoveEventListener("tween", this, false);
    }
}

void UIElementTween::start(bool out) {
    if (const zrui::Property* enabled = GetProperty("tween")) {
        tweenEnabled = enabled->Get<float>() != 0.0f;
    }
    // A button whose "tween" is zero leaves here with its offset and tweens untouched; the tag
    // "tween" goes on whatever the property says.
    if (GetTagName() != "tween" && !tweenEnabled) {
        return;
    }
    tweenEnabled = true;
    SetProperty("display", "block");
    SetProperty("position", "relative");

    if (const zrui::Property* time = GetProperty("tween-time")) {
        const float number = time->Get<float>();
        if (number != 0.0f) {
            tweenTime = number;
        } else {
            // Later entries of a menu take a little longer, so they arrive one by one.
            zrui::Element* parent = GetParentNode();
            // The parent is by now the element's own div, which is why OnChildAdd wraps before it
            // calls start: a div with sibling index 2 gives 10 + 2 + 1 = 13 units.
            tweenTime = 10.0f + (parent ? static_cast<float>(parent->GetSiblingIndex() + 1) : 0.0f);
        }
    }
    if (const zrui::Property* type = GetProperty("tween-type")) {
        easingFunction = easingByKeyword(type->Get<zrui::String>());
    }
    const zrui::Property* side = GetProperty("tween-side");
    const double sign = side && side->Get<zrui::String>() == "W" ? -1.0 : 1.0;
    // Twice the screen width takes the element out of view: a width of 800 gives 1600, or -1600
    // for "W".
    const float distance = static_cast<float>(2.0 * screenWidth() * sign);

    const float target = out ? distance : 0.0f;
    offsetX = out ? 0.0f : distance;
    offsetY = 0.0f;
    // Drops a running slide or the holding tween of a click, so that no two tweens write offsetX
    // at once.
    tweenManager.clear();
    tweenManager.create(tweenTime, TWEEN_DELAY, slideDelay, TWEEN_EASING, easingFunction, TWEEN_FLOAT, &offsetX,
                        static_cast<double>(target), TWEEN_END);
    wantUpdatesWhileBusy();
}

// Has to follow a change to the tweens or the held click: with updates off, OnUpdate would not run
// and a new slide would not move.
void UIElementTween::wantUpdatesWhileBusy() {
    SetWantsUpdates(!tweenManager.getTweens().empty() || pendingClick);
}

void UIElementTween::OnChildAdd(zrui::Element* child) {
    // Ancestors are deliberately not told: the element moves itself right away.
    if (child != this || this == wrapper || GetParentNode() == wrapper) {
        return;
    }
    zrui::ElementDocument* document = GetOwnerDocument();
    zrui::Element* parent = GetParentNode();
    if (!document || !parent) {
        return;
    }
    wrapper = document->CreateElement("div");
    parent->AppendChild(wrapper);
    wrapper->RemoveReference();
    // This can notify the element of its own addition again; wrapper is already set, so the parent
    // check at the top ends the nested call.
    wrapper->AppendChild(this);
    start(false);

    eventContext = GetContext();
    if (eventContext) {
        if (GetTagName() == "button") {
            AddEventListener("click", this, false);
        }
        eventContext->AddEventListener("tween", this, false);
    }
}

void UIElementTween::ProcessEvent(zrui::Event& event) {
    if (isDisabled(event)) {
        return;
    }
    // The stored click comes back through here when OnUpdate dispatches it. pendingClick is still
    // set then, so the click passes on to the base class instead of being held again.
    if (!pendingClick && tweenEnabled && event.GetTargetElement() == this && event.GetType() == "click") {
        pendingClick = std::make_unique<PendingClick>(PendingClick{event.GetType(), {}});
        event.StopPropagation();
        // Keeps the element where it is until the slide-out below replaces it.
        tweenManager.create(tweenTime, TWEEN_DELAY, slideDelay, TWEEN_EASING, easingFunction, TWEEN_FLOAT, &offsetX,
                            static_cast<double>(offsetX), TWEEN_END);
        wantUpdatesWhileBusy();
        zrui::Dictionary parameters;
        parameters.Set("type", "out");
        if (zrui::ElementDocument* document = GetOwnerDocument()) {
            document->DispatchEvent("tween", parameters, false);
        }
        return;
    }
    if (event.GetType() == "tween") {
        const zrui::Variant* type = event.GetParameters()->Get("type");
        const zrui::String text =
            type && type->GetType() == zrui::Variant::STRING ? type->Get<zrui::String>() : zrui::String();
        if (text == "out") {
            start(true);
        } else if (text == "in") {
            start(false);
        }
    }
    zrui::Element::ProcessEvent(event);
}

void UIElementTween::OnUpdate() {
    zrui::Element::OnUpdate();
    // Taken before the update, which may remove the last tween; asked afterwards, the final offset
    // would not be applied.
    const bool running = !tweenManager.getTweens().empty();
    tweenManager.update(updateStep);
    if (tweenEnabled && running) {
        // The update in which the slide ends still places the element, at the
        // slide's final offset.
        SetOffset({offsetX, offsetY}, GetParentNode(), false);
        if (!tweenManager.getTweens().empty()) {
            return;
        }
    }
    if (pendingClick) {
        DispatchEvent(pendingClick->type, pendingClick->parameters, false);
        pendingClick.reset();
    }
    // Decided last, since handlers of the delivered click may have started another slide.
    wantUpdatesWhileBusy();
}

void UIElementTween::OnRender() { zrui::Element::OnRender(); }

void UIElementTween::OnLayout() { zrui::Element::OnLayout(); }

void UIElementTween::OnPropertyChange(const zrui::PropertyNameList& changed_properties) {
    zrui::Element::OnPropertyChange(changed_properties);
}
