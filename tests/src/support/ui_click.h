#pragma once

#include "zr_rocket/zr_rocket.h"

#include <zrui/Zrui.h>

// A mouse click in the middle of the element, given to the UI context as the
// window would give it; the game hears of it at the UI module's next update.
inline void clickElement(zrui::Element& element) {
    const zrui::Vector2f at = element.GetAbsoluteOffset();
    zrui::Context* context = zr_Rocket::instance->getContext();
    context->ProcessMouseMove(static_cast<int>(at.x + element.GetOffsetWidth() / 2),
                              static_cast<int>(at.y + element.GetOffsetHeight() / 2), 0);
    context->ProcessMouseButtonDown(0, 0);
    context->ProcessMouseButtonUp(0, 0);
}
