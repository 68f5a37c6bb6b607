#include "zr_rocket/elements/ui_element_scroll.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// "mouse_y" of the event: an int as it is, a float truncated, a text read as a
// decimal number; absent, 0.
int readY(const zrui::Event& event) {
    const zrui::Variant* value = event.GetParameters()->Get("mouse_y");
    if (!value) {
        return 0;
    }
    switch (value->GetType()) {
    case zrui::Variant::INT:
        return value->Get<int>();
    case zrui::Variant::FLOAT:
        return static_cast<int>(value->Get<float>());
    case zrui::Variant::STRING:
        return static_cast<int>(static_cast<float>(std::atof(value->Get<zrui::String>().c_str())));
    default:
        return 0;
    }
}
} // namespace

void UIElementScroll::registerElement() {
    zrui::ElementInstancer* instancer = new zrui::ElementInstancerGeneric<UIElementScroll>();
    zrui::Factory::RegisterElementInstancer("scroll", instancer);
    instancer->RemoveReference();
}

UIElementScroll::UIElementScroll(const zrui::String& tag) : zrui::Element(tag), clickGuard(1.0) {
    SetProperty("display", "block");
    SetProperty("overflow", "hidden");
    SetProperty("overflow-y", "scroll");
    clickGuard.setDuration(0.5);
    clickGuard.start();
    // Every update keeps the time of the last one, so that a glide starts from it.
    SetWantsUpdates(true);
}

UIElementScroll::~UIElementScroll() {
    if (context) {
        context->RemoveEventListener("mouseup", this, false);
        context->RemoveEventListener("mousemove", this, false);
    }
}

float UIElementScroll::libraryTime() {
    zrui::SystemInterface* system = zrui::GetSystemInterface();
    return system ? system->GetElapsedTime() : 0.0f;
}

void UIElementScroll::OnChildAdd(zrui::Element* child) {
    if (child != this) {
        return;
    }
    context = GetContext();
    if (context) {
        context->AddEventListener("mouseup", this, false);
        context->AddEventListener("mousemove", this, false);
    }
}

void UIElementScroll::ProcessEvent(zrui::Event& event) {
    const zrui::String& type = event.GetType();
    if (type == "mousedown") {
        dragging = true;
        lastY = startY = readY(event);
        downTime = libraryTime();
        velocity = 0.0f;
        scrollRemainder = 0.0f;
    } else if (dragging && type == "mousemove") {
        const int y = readY(event);
        const int distance = lastY - y;
        lastY = y;
        SetScrollTop(GetScrollTop() + static_cast<float>(distance));
        event.StopPropagation();
    } else if (dragging && type == "mouseup") {
        const int y = readY(event);
        const float held = libraryTime() - downTime;
        // A release at the instant of the press has no speed to speak of.
        const float speed = held > 0.0f ? static_cast<float>(startY - y) / held : 0.0f;
        if (held < 1.0f && std::fabs(speed) > 200.0f) {
            velocity = speed;
        }
        if (std::fabs(speed) > 10.0f) {
            clickGuard.reset(true);
        }
        dragging = false;
        event.StopPropagation();
    }
    if (!clickGuard.expired()) {
        event.StopPropagation();
    }
    zrui::Element::ProcessEvent(event);
}

void UIElementScroll::OnUpdate() {
    const float now = libraryTime();
    const float previous = lastUpdateTime;
    lastUpdateTime = now;
    if (velocity == 0.0f) {
        return;
    }
    const float elapsed = now - previous;
    scrollRemainder += velocity * elapsed;
    // The decay never turns negative, so a long gap between updates stops the
    // glide rather than reversing it.
    velocity *= std::max(0.0f, 0.95f * (1.0f - elapsed));
    if (std::fabs(velocity) < 0.0001f) {
        velocity = 0.0f;
    }
    if (std::fabs(scrollRemainder) > 1.0f) {
        const float whole = std::trunc(scrollRemainder);
        SetScrollTop(GetScrollTop() + whole);
        scrollRemainder -= whole;
    }
}
