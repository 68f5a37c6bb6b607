/*
 * Holds the documents of one UI surface under a hidden root element and turns mouse and key input
 * into events on that tree. Input calls first refresh the hover chain, which brings styles and
 * layout up to date, then dispatch to the deepest element under the pointer; keys go to the
 * focused element, or the root when there is none. Focus, pressed element and hover chain are held
 * with counted references, because handlers may remove elements in the middle of a call. Unloading
 * has two steps: a document leaves the lists and loses focus at once, but stays in the tree until
 * the next Update.
 */
#include "zrui/Context.h"

#include "CoreState.h"
#include "Layout.h"
#include "Renderer.h"
#include "RmlParser.h"
#include "StyleEngine.h"

#include <algorithm>

namespace zrui {

namespace {

// An element counts as within itself, and a null element is within nothing. The answer depends on
// parent links, so it must be asked while a subtree is still joined together.
bool IsWithin(const Element* element, const Element* ancestor) {
    for (const Element* e = element; e; e = e->GetParentNode())
        if (e == ancestor)
            return true;
    return false;
}

// Takes the new reference before dropping the old one, so storing the element already in the slot
// cannot free it. Passing null empties the slot.
void Hold(Element*& slot, Element* element) {
    if (element)
        element->AddReference();
    if (slot)
        slot->RemoveReference();
    slot = element;
}

} // namespace

Context::Context(const String& name, const Vector2i& dimensions, RenderInterface* render_interface)
    : name_(name), dimensions_(dimensions), render_(render_interface), root_(new Element("#root")) {
    root_->context_ = this;
}

Context::~Context() {
    auto& contexts = detail::Core().contexts;
    auto registered = contexts.find(name_);
    // Another context may be registered under the same name by now, so the entry goes only when it
    // still points here.
    if (registered != contexts.end() && registered->second == this)
        contexts.erase(registered);
    Hold(focus_, nullptr);
    // The history holds plain pointers without references, so clearing it is enough.
    focus_history_.clear();
    Hold(active_, nullptr);
    for (Element* e : hover_)
        e->RemoveReference();
    hover_.clear();
    // Documents go while the root is intact: their elements may still remove context listeners.
    std::vector<ElementDocument*> documents = documents_;
    // Works on a copy holding both open and unloaded documents, as ForgetDocument erases from the
    // member lists and would upset a loop over them.
    documents.insert(documents.end(), unloaded_.begin(), unloaded_.end());
    documents_.clear();
    unloaded_.clear();
    for (ElementDocument* document : documents) {
        document->context_ = nullptr;
        root_->RemoveChild(document);
    }
    while (root_->GetNumChildren() > 0)
        root_->RemoveChild(root_->GetChild(root_->GetNumChildren() - 1));
    root_->context_ = nullptr;
    root_->RemoveReference();
}

// Nothing is laid out here; the flag makes the next UpdateLayout use the new size.
void Context::SetDimensions(const Vector2i& dimensions) {
    dimensions_ = dimensions;
    root_->structure_dirty_ = true;
}

ElementDocument* Context::LoadDocument(const String& document_path) {
    String text;
    if (!detail::ReadFile(document_path, text)) {
        Log::Message(Log::LT_ERROR, "could not open document '%s'", document_path.c_str());
        return nullptr;
    }
    auto* document = new ElementDocument("body");
    document->context_ = this; // custom elements may ask for their context while the markup is read
    // The document joins the tree and the list after a successful parse, so a failed load leaves
    // both as they were. Dropping its single reference then releases it.
    if (!detail::ParseDocument(document, text, document_path)) {
        document->context_ = nullptr;
        document->RemoveReference();
        return nullptr;
    }
    root_->AppendChild(document);
    documents_.push_back(document);
    return document;
}

// Unlike LoadDocument this reads no file, so the base sheet, when there is one, is the document's
// whole style. The document starts hidden.
ElementDocument* Context::CreateDocument(const String& tag) {
    auto* document = new ElementDocument(tag);
    document->context_ = this;
    std::vector<std::shared_ptr<const detail::StyleSheet>> sheets;
    if (detail::Core().base_sheet)
        sheets.push_back(detail::Core().base_sheet);
    document->SetStyleSheets(std::move(sheets));
    root_->AppendChild(document);
    documents_.push_back(document);
    return document;
}

// First step of closing a document; ProcessUnloads does the second. The document stays in the tree
// meanwhile, so a handler running inside it can unload it. A document that is not in the list,
// such as one already unloaded, is ignored.
void Context::UnloadDocument(ElementDocument* document) {
    auto it = std::find(documents_.begin(), documents_.end(), document);
    if (it == documents_.end())
        return;
    documents_.erase(it);
    document->Hide();
    std::erase(focus_history_, document);
    // Must be set before OnElementDetached, which looks for a new focus: SetFocus refuses elements
    // of a closing document.
    document->closing_ = true;
    OnElementDetached(document);
    unloaded_.push_back(document);
}

void Context::UnloadAllDocuments() {
    while (!documents_.empty())
        UnloadDocument(documents_.back());
}

// An index below zero or past the end gives null.
ElementDocument* Context::GetDocument(int index) const {
    return index >= 0 && index < GetNumDocuments() ? documents_[static_cast<std::size_t>(index)] : nullptr;
}

ElementDocument* Context::GetDocument(const String& id) const {
    for (ElementDocument* document : documents_)
        if (document->GetId() == id)
            return document;
    return nullptr;
}

void Context::ProcessUnloads() {
    std::vector<ElementDocument*> unloaded;
    // Swapping first means a document unloaded by code that runs during these removals waits for
    // the next call instead of changing the list being walked.
    unloaded.swap(unloaded_);
    for (ElementDocument* document : unloaded) {
        // The extra reference keeps the document alive past RemoveChild, so that its context
        // pointer can still be cleared.
        document->AddReference();
        root_->RemoveChild(document);
        document->context_ = nullptr;
        document->RemoveReference();
    }
}

// Drops a document from all three lists, none of which owns a reference that would keep it alive.
// Other elements, and null, are ignored.
void Context::ForgetDocument(Element* element) {
    auto* document = dynamic_cast<ElementDocument*>(element);
    if (!document)
        return;
    std::erase(documents_, document);
    std::erase(unloaded_, document);
    std::erase(focus_history_, document);
    document->context_ = nullptr;
}

void Context::AddEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    root_->AddEventListener(event, listener, in_capture_phase);
}

void Context::RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    root_->RemoveEventListener(event, listener, in_capture_phase);
}

// Returns whether the element has the focus: false for null, true without any events when it is
// focused already.
bool Context::SetFocus(Element* element) {
    if (!element || element == focus_)
        return element != nullptr;
    if (element->GetTreeRoot() != root_)
        return false; // only elements in the tree take the focus
    if (ElementDocument* document = element->GetOwnerDocument())
        if (document->closing_)
            return false;
    Element* old = focus_;
    // Hold drops the context's reference to the old element, which still has to receive its blur
    // event.
    if (old)
        old->AddReference();
    // The slot changes before blur is sent, so a blur handler already finds the new element
    // focused.
    Hold(focus_, element);
    if (old) {
        old->SetPseudoClass("focus", false);
        old->DispatchEvent("blur", Dictionary(), false);
        old->RemoveReference();
    }
    element->SetPseudoClass("focus", true);
    if (ElementDocument* document = element->GetOwnerDocument()) {
        // Moves the document to the end, so the history lists each one once, latest last. With A,
        // B, C in it, focusing something in A gives B, C, A.
        std::erase(focus_history_, document);
        focus_history_.push_back(document);
    }
    element->DispatchEvent("focus", Dictionary(), false);
    return true;
}

// Hands the focus to the most recently focused document that is shown and not part of what is
// leaving. Returns false when none takes it.
bool Context::FocusPreviousDocument(const Element* leaving) {
    // Hidden documents keep their places: shown again, they are in line once more. Documents
    // leave the history only when they leave the context.
    // SetFocus changes the history only when it takes the focus, and then the walk ends.
    for (std::size_t i = focus_history_.size(); i-- > 0;) {
        ElementDocument* document = focus_history_[i];
        if (document->IsShown() && !IsWithin(document, leaving) && SetFocus(document))
            return true;
    }
    return false;
}

// Clears focus, press and hover from a subtree that is leaving. Call it while the subtree's parent
// links are intact, or IsWithin misses the descendants.
void Context::OnElementDetached(Element* element) {
    if (focus_ && IsWithin(focus_, element)) {
        // Read before the slot is emptied. If a button is removed from a dialog, the dialog
        // document takes the focus; if the dialog itself goes, an earlier document does.
        ElementDocument* owner = focus_->GetOwnerDocument();
        focus_->SetPseudoClass("focus", false);
        Hold(focus_, nullptr);
        // Keys go on to the document that stays, or to the one focused before.
        if (owner && !IsWithin(owner, element) && owner->IsShown())
            SetFocus(owner);
        else
            FocusPreviousDocument(element);
    }
    if (active_ && IsWithin(active_, element)) {
        // A press marks the ancestors too, so the whole chain is cleared, including elements that
        // stay.
        for (Element* e = active_; e; e = e->GetParentNode())
            e->SetPseudoClass("active", false);
        Hold(active_, nullptr);
    }
    bool hovered = false;
    for (Element* e : hover_)
        hovered = hovered || IsWithin(e, element);
    // One leaving element empties the whole chain, even ancestors that stay; the next UpdateHover
    // builds it again. No mouseout is sent for it.
    if (hovered) {
        for (Element* e : hover_) {
            e->SetPseudoClass("hover", false);
            e->RemoveReference();
        }
        hover_.clear();
    }
}

// The position is that of the last ProcessMouseMove, so button and wheel events report it too.
// Modifiers are stored as 1 or 0.
Dictionary Context::MouseParameters(int mods) const {
    Dictionary parameters;
    parameters.Set("mouse_x", mouse_.x);
    parameters.Set("mouse_y", mouse_.y);
    parameters.Set("ctrl_key", (mods & Input::KM_CTRL) ? 1 : 0);
    parameters.Set("shift_key", (mods & Input::KM_SHIFT) ? 1 : 0);
    parameters.Set("alt_key", (mods & Input::KM_ALT) ? 1 : 0);
    parameters.Set("meta_key", (mods & Input::KM_META) ? 1 : 0);
    return parameters;
}

// Rebuilds the hover chain, deepest element first and without the root, and sends mouseout and
// mouseover when the deepest element changed. Moving between two buttons of one panel leaves the
// panel's hover class untouched.
void Context::UpdateHover() {
    UpdateLayout();
    Element* deepest = GetElementAtPoint({static_cast<float>(mouse_.x), static_cast<float>(mouse_.y)});
    std::vector<Element*> chain;
    for (Element* e = deepest; e && e != root_; e = e->GetParentNode()) {
        e->AddReference();
        chain.push_back(e);
    }
    Element* old_deepest = hover_.empty() ? nullptr : hover_.front();
    for (Element* e : hover_)
        if (std::find(chain.begin(), chain.end(), e) == chain.end())
            e->SetPseudoClass("hover", false);
    for (Element* e : chain)
        e->SetPseudoClass("hover", true);
    // The new chain is in place before any event goes out, while the old one keeps its references
    // until the end, so the old deepest element outlives the handlers.
    std::vector<Element*> old = std::move(hover_);
    hover_ = std::move(chain);
    if (old_deepest != deepest) {
        if (old_deepest && old_deepest->GetContext() == this)
            old_deepest->DispatchEvent("mouseout", MouseParameters(0), true);
        if (deepest)
            deepest->DispatchEvent("mouseover", MouseParameters(0), true);
    }
    for (Element* e : old)
        e->RemoveReference();
}

bool Context::ProcessMouseMove(int x, int y, int key_modifier_state) {
    mouse_ = {x, y};
    UpdateHover();
    Element* target = hover_.empty() ? root_ : hover_.front();
    return target->DispatchEvent("mousemove", MouseParameters(key_modifier_state), true);
}

bool Context::ProcessMouseButtonDown(int button_index, int key_modifier_state) {
    UpdateHover();
    Element* target = hover_.empty() ? root_ : hover_.front();
    // Focus and mousedown handlers may remove the target, so it is kept alive until the end.
    target->AddReference();
    if (button_index == 0) {
        // Clears a press that never saw its release, such as two downs in a row, before the new
        // one is marked.
        if (active_)
            for (Element* e = active_; e; e = e->GetParentNode())
                e->SetPseudoClass("active", false);
        Hold(active_, target);
        for (Element* e = target; e && e != root_; e = e->GetParentNode())
            e->SetPseudoClass("active", true);
        // The pressed element takes the focus when it (or an ancestor) is focusable, else its document.
        Element* focusable = nullptr;
        // The search climbs from the target and stops at the nearest element whose tab-index has
        // keyword index 1. With the root as target it finds nothing.
        const int tab_index = detail::Core().ids.tab_index;
        for (Element* e = target; e && e != root_ && !focusable; e = e->GetParentNode())
            if (detail::StyleEngine::Get(e)[tab_index].keyword == 1)
                focusable = e;
        if (!focusable)
            focusable = target->GetOwnerDocument();
        if (focusable)
            focusable->Focus();
    }
    Dictionary parameters = MouseParameters(key_modifier_state);
    parameters.Set("button", button_index);
    const bool propagated = target->DispatchEvent("mousedown", parameters, true);
    target->RemoveReference();
    return propagated;
}

bool Context::ProcessMouseButtonUp(int button_index, int key_modifier_state) {
    UpdateHover();
    Element* target = hover_.empty() ? root_ : hover_.front();
    target->AddReference();
    Dictionary parameters = MouseParameters(key_modifier_state);
    parameters.Set("button", button_index);
    bool propagated = target->DispatchEvent("mouseup", parameters, true);
    if (button_index == 0) {
        // Read after mouseup: if its handler removed the pressed element, OnElementDetached has
        // emptied the slot and no click follows. Pressing A and releasing on B sends mouseup to B
        // and no click.
        Element* pressed = active_;
        if (pressed)
            pressed->AddReference();
        if (active_) {
            for (Element* e = active_; e; e = e->GetParentNode())
                e->SetPseudoClass("active", false);
            Hold(active_, nullptr);
        }
        // A click belongs to the element that was pressed, and only when released over it.
        if (pressed && pressed == target && target->GetContext() == this)
            propagated = target->DispatchEvent("click", parameters, true);
        if (pressed)
            pressed->RemoveReference();
    }
    target->RemoveReference();
    return propagated;
}

// Goes to the element under the pointer, whatever has the focus.
bool Context::ProcessMouseWheel(int wheel_delta, int key_modifier_state) {
    UpdateHover();
    Element* target = hover_.empty() ? root_ : hover_.front();
    Dictionary parameters = MouseParameters(key_modifier_state);
    parameters.Set("wheel_delta", wheel_delta);
    return target->DispatchEvent("mousescroll", parameters, true);
}

bool Context::ProcessKeyDown(Input::KeyIdentifier key_identifier, int key_modifier_state) {
    Element* target = focus_ && focus_->GetContext() == this ? focus_ : root_;
    Dictionary parameters;
    parameters.Set("key_identifier", static_cast<int>(key_identifier));
    parameters.Set("ctrl_key", (key_modifier_state & Input::KM_CTRL) ? 1 : 0);
    parameters.Set("shift_key", (key_modifier_state & Input::KM_SHIFT) ? 1 : 0);
    parameters.Set("alt_key", (key_modifier_state & Input::KM_ALT) ? 1 : 0);
    parameters.Set("meta_key", (key_modifier_state & Input::KM_META) ? 1 : 0);
    parameters.Set("caps_lock_key", (key_modifier_state & Input::KM_CAPSLOCK) ? 1 : 0);
    parameters.Set("num_lock_key", (key_modifier_state & Input::KM_NUMLOCK) ? 1 : 0);
    parameters.Set("scroll_lock_key", (key_modifier_state & Input::KM_SCROLLLOCK) ? 1 : 0);
    return target->DispatchEvent("keydown", parameters, true);
}

// Cheap when nothing is dirty, so input, hit tests, Update and Render all call it freely. Styles
// are settled before the layout check.
void Context::UpdateLayout() {
    // Only the elements queued since the last pass are restyled (the whole tree when its
    // sheets or root changed): a hover over a long list costs what it changes.
    if (root_->style_dirty_)
        detail::StyleEngine::Ensure(root_);
    if (root_->structure_dirty_) {
        // Cleared before the pass, so that a change marked during it is kept for the next call.
        root_->structure_dirty_ = false;
        detail::LayoutEngine::Layout(root_, dimensions_, render_);
    }
}

// Finishes pending unloads first, so closed documents are neither laid out nor updated.
void Context::Update() {
    ProcessUnloads();
    UpdateLayout();
    // Only the subtrees holding an element that wants updates are walked; the elements are
    // told in document order.
    std::vector<Element*> elements;
    struct Collect {
        std::vector<Element*>& out;
        void operator()(Element* e) {
            if (e->updating_ == 0)
                return;
            if (e->wants_updates_) {
                // Elements are collected with references before any is told, because an OnUpdate
                // may add or remove others.
                e->AddReference();
                out.push_back(e);
            }
            for (Element* child : e->children_)
                (*this)(child);
        }
    } collect{elements};
    collect(root_);
    for (Element* e : elements) {
        ElementDocument* document = e->GetOwnerDocument();
        // An earlier OnUpdate in this same pass may have detached this element or unloaded its
        // document; it is then skipped.
        if (e->GetContext() == this && !(document && document->closing_))
            e->OnUpdate();
        e->RemoveReference();
    }
}

// Changes made by OnUpdate or event handlers since the last pass are laid out before drawing.
void Context::Render() {
    UpdateLayout();
    detail::Renderer::Render(root_, documents_, render_);
}

// Documents are tried from the last in the list to the first, so a later one covers an earlier
// one. Where it has no hit, the search falls through to the next. Null when no shown document is
// hit.
Element* Context::GetElementAtPoint(const Vector2f& point) {
    UpdateLayout();
    for (auto it = documents_.rbegin(); it != documents_.rend(); ++it) {
        if (!(*it)->IsShown())
            continue;
        if (Element* hit = detail::LayoutEngine::HitTest(*it, point))
            return hit;
    }
    return nullptr;
}

} // namespace zrui
