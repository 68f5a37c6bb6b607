/*
 * Handles a document's visibility, style sheets and keyboard navigation. Showing and hiding mark
 * the layout dirty and may move the focus; new sheets mark the style dirty. A keydown goes through
 * the base class first, then Tab moves the focus along a list built afresh from computed styles,
 * and Return clicks the focused element.
 */
#include "zrui/ElementDocument.h"

#include "CoreState.h"
#include "StyleEngine.h"
#include "StyleSheet.h"
#include "zrui/Context.h"
#include "zrui/Input.h"

#include <algorithm>

namespace zrui {

ElementDocument::ElementDocument(const String& tag) : Element(tag) {}

ElementDocument::~ElementDocument() = default;

void ElementDocument::Show(int focus_flags) {
    shown_ = true;
    DirtyLayout();
    if (focus_flags & FOCUS)
        Focus();
}

void ElementDocument::Hide() {
    shown_ = false;
    DirtyLayout();
    if (Context* context = GetContext()) {
        Element* focus = context->GetFocusElement();
        // The focus moves only if it lies in this document; the root element takes it when
        // FocusPreviousDocument returns false.
        if (focus && focus->GetOwnerDocument() == this && !context->FocusPreviousDocument(this))
            context->SetFocus(context->GetRootElement());
    }
}

Element* ElementDocument::CreateElement(const String& name) {
    return Factory::InstanceElement(this, name, name, XMLAttributes());
}

void ElementDocument::SetStyleSheets(std::vector<std::shared_ptr<const detail::StyleSheet>> sheets) {
    sheets_ = std::move(sheets);
    DirtyStyle();
}

// Collects tab stops in tree order, parents before children, then steps once and wraps: with stops
// A, B, C, forward from C gives A, backward from A gives C. False without a context or stops.
bool ElementDocument::FocusNext(bool backward) {
    Context* context = GetContext();
    if (!context)
        return false;
    std::vector<Element*> order;
    const int tab_index = detail::Core().ids.tab_index;
    const int display = detail::Core().ids.display;
    struct Walk {
        std::vector<Element*>& order;
        int tab_index, display;
        void operator()(Element* e) {
            const detail::ComputedStyle& style = detail::StyleEngine::Get(e);
            if (style[display].keyword == 0)
                return; // display: none hides the subtree
            // An element that is no stop itself may still hold some, so its children are walked
            // either way.
            if (style[tab_index].keyword == 1)
                order.push_back(e);
            for (int i = 0; i < e->GetNumChildren(); ++i)
                (*this)(e->GetChild(i));
        }
    } walk{order, tab_index, display};
    for (int i = 0; i < GetNumChildren(); ++i)
        walk(GetChild(i));
    if (order.empty())
        return false;
    Element* focus = context->GetFocusElement();
    auto at = std::find(order.begin(), order.end(), focus);
    Element* next;
    // With the focus outside the list, forward starts at the first stop and backward at the last.
    if (at == order.end())
        next = backward ? order.back() : order.front();
    else if (backward)
        next = at == order.begin() ? order.back() : *(at - 1);
    else
        next = (at + 1 == order.end()) ? order.front() : *(at + 1);
    return next->Focus();
}

void ElementDocument::ProcessEvent(Event& event) {
    Element::ProcessEvent(event);
    if (event.GetType() != "keydown")
        return;
    const int key = event.GetParameter<int>("key_identifier", 0);
    if (key == Input::KI_TAB) {
        FocusNext(event.GetParameter<int>("shift_key", 0) != 0);
        // Stopped even when FocusNext found no stop.
        event.StopPropagation();
    } else if (key == Input::KI_RETURN) {
        Context* context = GetContext();
        Element* focus = context ? context->GetFocusElement() : nullptr;
        // With the document itself focused, or an element of another one, Return propagates on.
        if (focus && focus != this && focus->GetOwnerDocument() == this) {
            event.StopPropagation();
            focus->Click();
        }
    }
}

} // namespace zrui
