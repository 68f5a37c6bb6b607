/*
 * Implements the element tree: attributes, classes, inline properties, children, events, offsets
 * and scrolling. Changes do not compute styles or layout at once; they set flags and queue
 * restyles at the root of the tree, and readers such as GetProperty ask StyleEngine for the
 * computed style. A parent holds one reference to each child, and inserting or removing a child
 * keeps the update counts, extent flags and root queue in step. Events travel from the root down
 * to the target and back up, calling listeners and then ProcessEvent, which handles wheel
 * scrolling.
 */
#include "zrui/Element.h"

#include "CoreState.h"
#include "ElementText.h"
#include "Geometry.h"
#include "RmlParser.h"
#include "StringUtil.h"
#include "StyleEngine.h"
#include "StyleSheet.h"
#include "zrui/Context.h"
#include "zrui/ElementDocument.h"
#include "zrui/ElementInstancer.h"

#include <algorithm>

namespace zrui {

namespace {

// An unknown name gives no bit, so testing it is false and setting it changes nothing.
unsigned PseudoBit(const String& name) {
    if (name == "hover")
        return detail::PSEUDO_HOVER;
    if (name == "active")
        return detail::PSEUDO_ACTIVE;
    if (name == "focus")
        return detail::PSEUDO_FOCUS;
    return 0;
}

bool Bubbles(const String& type) {
    return !(type == "focus" || type == "blur" || type == "load" || type == "unload" || type == "show" ||
             type == "hide" || type == "resize" || type == "scroll");
}

// Where element stands among children (their end if not there). Looked for from the end:
// lists are built by appending and emptied from the end, so that building or emptying a list
// of n entries takes no n searches through it.
std::vector<Element*>::const_iterator FindChild(const std::vector<Element*>& children, const Element* element) {
    const auto at = std::find(children.rbegin(), children.rend(), element);
    // The base of a reverse iterator lies one past the element it refers to, hence the step back.
    // For a match at index 2, base() is index 3.
    return at == children.rend() ? children.end() : std::prev(at.base());
}

void EscapeInto(String& out, const String& text) {
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

// Writes the element and its subtree depth first. Text and attribute values are escaped, so a
// quote or angle bracket inside them cannot end the attribute or open a tag when the result is
// parsed again. An element without children still gets a separate end tag.
void WriteRml(const Element* e, String& out) {
    if (e->GetTagName() == "#text") {
        EscapeInto(out, e->GetText());
        return;
    }
    out += "<" + e->GetTagName();
    for (const auto& [name, value] : e->GetAttributes()) {
        out += " " + name + "=\"";
        EscapeInto(out, value.Get<String>());
        out += "\"";
    }
    out += ">";
    for (int i = 0; i < e->GetNumChildren(); ++i)
        WriteRml(e->GetChild(i), out);
    out += "</" + e->GetTagName() + ">";
}

} // namespace

Element::Element(const String& tag) : tag_(detail::ToLower(tag)) {}

Element::~Element() {
    ReleaseRestyle();
    SetOwnerHint(nullptr);
    for (Element* child : children_) {
        // A child held elsewhere lives on as a tree of its own, as after RemoveChild.
        child->parent_ = nullptr;
        child->MarkDetached();
        child->RemoveReference();
    }
}

// Makes the element ready to be the root of its own tree. With styles_changed_ set the whole tree
// counts as changed, so QueueRestyle has no need to collect single elements.
void Element::MarkDetached() {
    style_dirty_ = true;
    styles_changed_ = true;
    structure_dirty_ = true;
}

void Element::OnReferenceDeactivate() {
    // The instancer is copied to a local because releasing the element may destroy it, and its
    // member with it. The instancer's reference is dropped last, so it is still alive while it
    // releases the element.
    if (ElementInstancer* instancer = instancer_) {
        instancer->ReleaseElement(this);
        instancer->RemoveReference();
    } else {
        delete this;
    }
}

void Element::SetInstancer(ElementInstancer* instancer) {
    // Adding before releasing lets the same instancer be set again without its count touching
    // zero.
    if (instancer)
        instancer->AddReference();
    if (instancer_)
        instancer_->RemoveReference();
    instancer_ = instancer;
}

void Element::SetOwnerHint(ElementDocument* document) {
    // A document that held a reference to itself would never be released.
    if (document == this)
        document = nullptr;
    if (document)
        document->AddReference();
    if (owner_hint_)
        owner_hint_->RemoveReference();
    owner_hint_ = document;
}

Element* Element::GetTreeRoot() {
    Element* e = this;
    while (e->parent_)
        e = e->parent_;
    return e;
}

// Marks are kept at the root of the tree, wherever the change happened. A change to the root
// itself affects everything, so it sets styles_changed_ in place of a queue entry.
void Element::DirtyStyle(bool subtree, unsigned pseudo) {
    Element* root = GetTreeRoot();
    root->style_dirty_ = true;
    if (this == root)
        root->styles_changed_ = true;
    else
        root->QueueRestyle(this, subtree, pseudo);
}

void Element::QueueRestyle(Element* element, bool subtree, unsigned pseudo) {
    if (styles_changed_)
        return;
    // Only the last entry is compared, which merges runs of changes to one element, such as
    // several SetProperty calls in a row, without searching the queue. The merged entry covers
    // everything asked for: subtree is or-ed and the pseudo bits are joined.
    if (!restyle_.empty() && restyle_.back().element == element) {
        restyle_.back().subtree = restyle_.back().subtree || subtree;
        restyle_.back().pseudo |= pseudo;
        return;
    }
    // The queue holds a reference, so an element removed from the tree before the restyle is still
    // valid when its entry is read. ReleaseRestyle gives it back.
    element->AddReference();
    restyle_.push_back({element, subtree, pseudo});
}

void Element::ReleaseRestyle() {
    // The queue is moved out first because dropping a reference may destroy an element, whose
    // destructor can come back to code that touches the queue.
    std::vector<Restyle> queued = std::move(restyle_);
    restyle_.clear();
    for (const Restyle& r : queued)
        r.element->RemoveReference();
}

void Element::DirtyLayout() { GetTreeRoot()->structure_dirty_ = true; }

void Element::SetId(const String& id) { SetAttribute("id", id); }

// The id, class and style attributes are mirrored in their own members, which the rest of the
// class reads, and dirty the style. Other attributes dirty only the layout.
void Element::SetAttribute(const String& name, const Variant& value) {
    attributes_.Set(name, value);
    if (name == "id") {
        id_ = value.Get<String>();
        DirtyStyle();
    } else if (name == "class") {
        ParseClassNames(value.Get<String>());
        DirtyStyle();
    } else if (name == "style") {
        ApplyStyleAttribute(value.Get<String>());
    } else {
        DirtyLayout();
    }
}

void Element::RemoveAttribute(const String& name) {
    if (!attributes_.Remove(name))
        return;
    if (name == "id")
        id_.clear();
    else if (name == "class")
        classes_.clear();
    DirtyStyle();
    DirtyLayout();
}

void Element::ParseClassNames(const String& text) { classes_ = detail::SplitBlanks(text); }

String Element::GetClassNames() const {
    String out;
    for (const String& c : classes_)
        out += (out.empty() ? "" : " ") + c;
    return out;
}

void Element::SetClassNames(const String& class_names) { SetAttribute("class", class_names); }

void Element::SetClass(const String& class_name, bool activate) {
    const auto it = std::find(classes_.begin(), classes_.end(), class_name);
    if (activate == (it != classes_.end()))
        return;
    if (activate)
        classes_.push_back(class_name);
    else
        classes_.erase(it);
    // The attribute is written directly, since going through SetAttribute would parse the names
    // back into the list they were just built from.
    attributes_.Set("class", GetClassNames());
    DirtyStyle();
}

bool Element::IsClassSet(const String& class_name) const {
    return std::find(classes_.begin(), classes_.end(), class_name) != classes_.end();
}

bool Element::IsPseudoClassSet(const String& pseudo_class) const { return (pseudo_ & PseudoBit(pseudo_class)) != 0; }

void Element::SetPseudoClass(const String& pseudo_class, bool activate) {
    const unsigned bit = PseudoBit(pseudo_class);
    const unsigned next = activate ? (pseudo_ | bit) : (pseudo_ & ~bit);
    if (next == pseudo_)
        return;
    pseudo_ = next;
    // Hovering over a list's entry hovers (and pressing it presses) the list too: its entries
    // are styled again only when a selector asks for that pseudo-class of an ancestor.
    DirtyStyle(false, bit);
}

void Element::ApplyStyleAttribute(const String& text) {
    std::vector<detail::Declaration> declarations;
    // Paths are relative to the owner document, which during Factory::InstanceElement is found
    // through the owner hint. Without a document the anchor set by the factory applies.
    ElementDocument* doc = GetOwnerDocument();
    detail::ParseDeclarations(text, doc ? doc->GetSourceURL() : detail::StyleBasePath(),
                              "style of <" + tag_ + (id_.empty() ? "" : " id=\"" + id_ + "\"") + ">", declarations);
    for (auto& d : declarations) {
        auto it = std::find_if(inline_.begin(), inline_.end(), [&](const auto& p) { return p.first == d.property_id; });
        if (it != inline_.end())
            it->second = d.value;
        else
            inline_.emplace_back(d.property_id, d.value);
    }
    DirtyStyle();
}

bool Element::SetProperty(const String& name, const String& value) {
    bool ok = true;
    // A shorthand is split into longhands that are checked one by one. If one of four parts is
    // invalid, the other three are still stored and the result is false.
    for (const auto& [longhand, part] : detail::ExpandShorthand(name, value)) {
        const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(longhand);
        Property property;
        if (!definition) {
            Log::Message(Log::LT_WARNING, "SetProperty: unknown property '%s'", longhand.c_str());
            ok = false;
            continue;
        }
        if (!definition->ParseValue(property, part)) {
            Log::Message(Log::LT_WARNING, "SetProperty: invalid value '%s' for property '%s'", part.c_str(),
                         longhand.c_str());
            ok = false;
            continue;
        }
        // The image path is joined with the document's URL now, so the stored value no longer
        // depends on where the element is moved later. Empty text and "none" are not paths and
        // stay as they are.
        if (definition->GetId() == detail::Core().ids.background_image && !property.text.empty() &&
            property.text != "none") {
            ElementDocument* doc = GetOwnerDocument();
            String joined;
            detail::Core().system->JoinPath(joined, doc ? doc->GetSourceURL() : String(), property.text);
            property.text = joined;
        }
        const int id = definition->GetId();
        auto it = std::find_if(inline_.begin(), inline_.end(), [&](const auto& p) { return p.first == id; });
        if (it != inline_.end())
            it->second = property;
        else
            inline_.emplace_back(id, property);
    }
    DirtyStyle();
    return ok;
}

void Element::RemoveProperty(const String& name) {
    for (const String& longhand : detail::LonghandsOf(name)) {
        const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(longhand);
        if (!definition)
            continue;
        std::erase_if(inline_, [&](const auto& p) { return p.first == definition->GetId(); });
    }
    DirtyStyle();
}

// Returns the computed value, not the inline one, so the call may first bring the style up to
// date. The pointer leads into the computed style or to the property's default, so use it before
// changing the element. An unknown name gives null.
const Property* Element::GetProperty(const String& name) {
    const PropertyDefinition* definition = StyleSheetSpecification::GetProperty(name);
    if (!definition)
        return nullptr;
    const detail::ComputedStyle& style = detail::StyleEngine::Get(this);
    const auto id = static_cast<std::size_t>(definition->GetId());
    return id < style.values.size() ? &style.values[id] : definition->GetDefaultValue();
}

float Element::GetFontSize() { return detail::StyleEngine::Get(this).font_size; }
float Element::GetLineHeight() { return detail::StyleEngine::Get(this).line_height; }

Element* Element::GetChild(int index) const {
    return index >= 0 && index < GetNumChildren() ? children_[static_cast<std::size_t>(index)] : nullptr;
}

int Element::GetSiblingIndex() const {
    if (!parent_)
        return -1;
    const auto& siblings = parent_->children_;
    return static_cast<int>(FindChild(siblings, this) - siblings.begin());
}

void Element::AppendChild(Element* child) { InsertBefore(child, nullptr); }

void Element::InsertBefore(Element* child, Element* adjacent_element) {
    if (!child || child == this)
        return;
    for (Element* a = parent_; a; a = a->parent_)
        if (a == child)
            return; // an ancestor cannot become a child
    child->AddReference(); // the new parent's reference
    // The reference taken above keeps the child alive while its old parent lets go of its own.
    if (child->parent_)
        child->parent_->RemoveChild(child);
    // The position is looked up after the removal, because moving a child within one parent shifts
    // its siblings. With children A, B, C, inserting A before C first leaves B, C and then gives
    // B, A, C. A null or unknown adjacent element means appending.
    children_.insert(adjacent_element ? FindChild(children_, adjacent_element) : children_.end(), child);
    child->parent_ = this;
    CountUpdating(child->updating_);
    DirtyExtent();
    // An attached child finds its document through its parents; the hint matters only at the top
    // of a tree.
    child->SetOwnerHint(nullptr);
    child->style_dirty_ = false;
    child->ReleaseRestyle(); // its whole subtree is computed as the inserted child
    Element* root = GetTreeRoot();
    root->style_dirty_ = true;
    root->QueueRestyle(child);
    DirtyLayout();
    PassNotice(child, child, &Element::OnChildAdd);
}

// Returns false when the element is not a child, or when a handler has already removed it. Notices
// and the context run while the child is still linked, so they can see its place in the tree.
bool Element::RemoveChild(Element* child) {
    auto it = FindChild(children_, child);
    if (it == children_.end())
        return false;
    PassNotice(this, child, &Element::OnChildRemove);
    if (Context* context = GetContext())
        context->OnElementDetached(child);
    // The handlers above may have changed the list, which makes the earlier iterator invalid.
    it = FindChild(children_, child);
    if (it == children_.end())
        return false;
    if (Context* context = GetContext(); context && this == context->GetRootElement())
        context->ForgetDocument(child);
    children_.erase(it);
    CountUpdating(-child->updating_);
    DirtyExtent();
    child->parent_ = nullptr;
    child->MarkDetached();
    DirtyStyle();
    DirtyLayout();
    // This may destroy the child, so nothing may touch it afterwards.
    child->RemoveReference();
    return true;
}

// Searches this element and then its subtree in document order, returning the first match. An
// empty id matches nothing, although elements without an id store an empty one.
Element* Element::GetElementById(const String& id) {
    if (id_ == id && !id.empty())
        return this;
    for (Element* child : children_)
        if (Element* found = child->GetElementById(id))
            return found;
    return nullptr;
}

void Element::GetElementsByTagName(std::vector<Element*>& elements, const String& tag) {
    for (Element* child : children_) {
        if (child->tag_ == tag)
            elements.push_back(child);
        child->GetElementsByTagName(elements, tag);
    }
}

// The nearest document at or above the element wins. The owner hint counts only at the top of the
// tree, for elements made for a document but not inserted yet.
ElementDocument* Element::GetOwnerDocument() {
    Element* e = this;
    for (;; e = e->parent_) {
        if (auto* doc = dynamic_cast<ElementDocument*>(e))
            return doc;
        if (!e->parent_)
            return e->owner_hint_;
    }
}

// Climbs to the nearest element that has a context of its own. If the top of the tree has none,
// the owner hint's document is asked.
Context* Element::GetContext() {
    Element* e = this;
    while (e->parent_ && !e->context_)
        e = e->parent_;
    if (!e->context_ && e->owner_hint_)
        return e->owner_hint_->GetContext();
    return e->context_;
}

void Element::SetInnerRML(const String& rml) {
    // Children go through RemoveChild, so notices and the context hear of each one. Taking the
    // last first suits FindChild, which searches from the end.
    while (!children_.empty())
        RemoveChild(children_.back());
    if (rml.empty())
        return;
    ElementDocument* doc = GetOwnerDocument();
    detail::ParseInto(this, rml, doc ? doc->GetSourceURL() : String());
}

String Element::GetInnerRML() const {
    String out;
    for (const Element* child : children_)
        WriteRml(child, out);
    return out;
}

const String& Element::GetText() const {
    static const String empty;
    return empty;
}

Element::ListenerList* Element::FindListeners(const String& event) {
    const auto list = std::find_if(listeners_.begin(), listeners_.end(),
                                   [&event](const ListenerList& l) { return l.event == event; });
    return list == listeners_.end() ? nullptr : &*list;
}

void Element::AddEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    if (!listener)
        return;
    ListenerList* list = FindListeners(event);
    if (!list)
        list = &listeners_.emplace_back(ListenerList{event, {}, {}, 0});
    // The slot records the index that the entry gets in the next step. The same listener may be
    // registered several times, each time with its own slot and entry.
    list->slots.emplace(listener, list->entries.size());
    list->entries.push_back({listener, in_capture_phase});
    listener->OnAttach(this);
}

void Element::RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase) {
    ListenerList* list = FindListeners(event);
    if (!list)
        return;
    // The first registration of the listener with the capture flag.
    auto slot = list->slots.end();
    const auto [begin, end] = list->slots.equal_range(listener);
    for (auto it = begin; it != end; ++it) {
        // Equal keys in the table have no dependable order, so the smallest index picks the
        // earliest registration.
        const bool earlier = slot == list->slots.end() || it->second < slot->second;
        if (list->entries[it->second].capture == in_capture_phase && earlier)
            slot = it;
    }
    if (slot == list->slots.end())
        return;
    // The entry is blanked, not erased, because the slots and a running dispatch refer to entries
    // by index. CompactListeners removes the blanks later.
    list->entries[slot->second].listener = nullptr;
    ++list->removed;
    list->slots.erase(slot);
    if (dispatch_depth_ == 0)
        CompactListeners();
    listener->OnDetach(this);
}

// Must not run during a dispatch on this element, as it shifts the entries. With 10 entries, 5
// removed ones stay (5 * 2 is not above 10), while the sixth removal triggers the compaction.
void Element::CompactListeners() {
    for (ListenerList& list : listeners_) {
        // Only once the removed entries outnumber the rest: each compaction then costs no
        // more than the removals before it.
        if (list.removed * 2 <= list.entries.size())
            continue;
        std::erase_if(list.entries, [](const ListenerEntry& e) { return e.listener == nullptr; });
        list.removed = 0;
        // A fresh table sized to what is left: clearing the old one would keep (and go
        // through) the buckets of the longest list it ever held at every compaction.
        decltype(list.slots) slots;
        slots.reserve(list.entries.size());
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            slots.emplace(list.entries[i].listener, i);
        list.slots.swap(slots);
    }
}

void Element::InvokeListeners(Event& event, bool capture_phase) {
    const ListenerList* found = FindListeners(event.GetType());
    if (!found)
        return;
    // Listeners (and lists of other types) added meanwhile may move the lists and their
    // entries: each is found again by its index, and the new ones hear the next event.
    const std::size_t index = static_cast<std::size_t>(found - listeners_.data());
    const bool at_target = event.GetPhase() == Event::PHASE_TARGET;
    // Handlers can dispatch to this element again, so the depth is counted and only the outermost
    // call compacts.
    ++dispatch_depth_;
    const std::size_t count = found->entries.size();
    for (std::size_t i = 0; i < count && event.IsPropagating(); ++i) {
        // Copied, since the handler may add listeners and move the vector. Blanked entries are
        // skipped, so a listener removed by an earlier handler is not called. At the target the
        // capture flag is ignored and all run in order of registration.
        const ListenerEntry entry = listeners_[index].entries[i];
        if (!entry.listener || (!at_target && entry.capture != capture_phase))
            continue;
        entry.listener->ProcessEvent(event);
    }
    if (--dispatch_depth_ == 0)
        CompactListeners();
}

// Runs the capture, target and bubble phases along a path fixed at the start, so handlers that
// move elements do not change the route. Returns false if propagation was stopped.
bool Element::DispatchEvent(const String& type, const Dictionary& parameters, bool interruptible) {
    Event event(this, type, parameters, interruptible);
    // Every element on the path stays alive until the dispatch ends, whatever the handlers do.
    std::vector<Element*> path;
    for (Element* e = this; e; e = e->parent_) {
        e->AddReference();
        path.push_back(e);
    }
    event.SetPhase(Event::PHASE_CAPTURE);
    // Goes from the root down to the target's parent. With a path of 3 it visits indices 2 and 1;
    // index 0 is the target and has its own phase.
    for (std::size_t i = path.size(); i-- > 1 && event.IsPropagating();) {
        event.SetCurrentElement(path[i]);
        path[i]->InvokeListeners(event, true);
    }
    if (event.IsPropagating()) {
        event.SetPhase(Event::PHASE_TARGET);
        event.SetCurrentElement(this);
        InvokeListeners(event, false);
        // A listener that stops the event also prevents the element's own handling of it.
        if (event.IsPropagating())
            ProcessEvent(event);
    }
    if (Bubbles(type)) {
        event.SetPhase(Event::PHASE_BUBBLE);
        for (std::size_t i = 1; i < path.size() && event.IsPropagating(); ++i) {
            event.SetCurrentElement(path[i]);
            path[i]->InvokeListeners(event, false);
            if (event.IsPropagating())
                path[i]->ProcessEvent(event);
        }
    }
    const bool propagated = event.IsPropagating();
    for (Element* e : path)
        e->RemoveReference();
    return propagated;
}

// The wheel scrolls the nearest element that allows it and has more content than fits; others let
// the event bubble on. A delta of 3 with a line height of 20 moves by 60. Stopping the event keeps
// outer elements from scrolling too.
void Element::ProcessEvent(Event& event) {
    if (event.GetType() != "mousescroll")
        return;
    const detail::ComputedStyle& style = detail::StyleEngine::Get(this);
    const int overflow = style[detail::Core().ids.overflow_y].keyword; // visible, hidden, auto, scroll
    if (overflow < 2 || GetScrollHeight() <= GetClientHeight())
        return;
    const int delta = event.GetParameter<int>("wheel_delta", 0);
    SetScrollTop(scroll_top_ + static_cast<float>(delta) * style.line_height);
    event.StopPropagation();
}

bool Element::Focus() {
    Context* context = GetContext();
    return context && context->SetFocus(this);
}

// Focus passes to the owner document, or to the context's root without one. An element that does
// not hold the focus changes nothing.
void Element::Blur() {
    Context* context = GetContext();
    if (context && context->GetFocusElement() == this)
        context->SetFocus(GetOwnerDocument() ? static_cast<Element*>(GetOwnerDocument()) : context->GetRootElement());
}

void Element::Click() { DispatchEvent("click", Dictionary(), true); }

void Element::OnPropertyChange(const PropertyNameList&) {}

void Element::SetWantsUpdates(bool wants) {
    if (wants == wants_updates_)
        return;
    wants_updates_ = wants;
    CountUpdating(wants ? 1 : -1);
}

// updating_ counts the elements in a subtree that want updates, the element itself included.
// Inserting a child whose count is 3 adds 3 to the new parent and every ancestor, and removing it
// takes them off again.
void Element::CountUpdating(int count) {
    if (count == 0)
        return;
    for (Element* e = this; e; e = e->parent_)
        e->updating_ += count;
}

void Element::DirtyExtent() {
    // Stops at the first element already marked, relying on the rule that a marked element's
    // ancestors are marked too. Clearing a mark must keep that rule.
    for (Element* e = this; e && !e->extent_dirty_; e = e->parent_)
        e->extent_dirty_ = true;
}

void Element::OnChildAdd(Element*) { pass_notice_on_ = true; }

void Element::OnChildRemove(Element*) { pass_notice_on_ = true; }

// Climbs only while the handler sets pass_notice_on_, as the base OnChildAdd and OnChildRemove do.
// An override that does not call the base therefore ends the climb. The reference keeps the
// element alive until its parent has been read.
void Element::PassNotice(Element* first, Element* child, void (Element::*notice)(Element*)) {
    for (Element* e = first; e;) {
        e->AddReference();
        e->pass_notice_on_ = false;
        (e->*notice)(child);
        Element* next = e->pass_notice_on_ ? e->parent_ : nullptr;
        e->RemoveReference();
        e = next;
    }
}

// Each ancestor's scroll shifts its content up, while the element's own scroll does not move it.
// At y 30 in a parent at y 100 scrolled by 40, the result is 90.
Vector2f Element::GetAbsoluteOffset() const {
    Vector2f offset = position_;
    for (const Element* p = parent_; p; p = p->parent_) {
        offset.x += p->position_.x;
        offset.y += p->position_.y - p->scroll_top_;
    }
    return offset;
}

void Element::SetOffset(const Vector2f& offset, Element* offset_parent, bool) {
    // Repeated calls keep the position that layout gave, not the one set by the previous call.
    const Vector2f laid_position = held_offset_ ? held_offset_->laid_position : position_;
    if (!offset_parent || offset_parent == parent_ || !parent_) {
        position_ = offset;
    } else {
        const Vector2f target = offset_parent->GetAbsoluteOffset() + offset;
        const Vector2f base = parent_->GetAbsoluteOffset();
        // Converts to the parent's coordinates, adding back the scroll that GetAbsoluteOffset
        // subtracts. With a target y of 50, a parent at 30 and its scroll at 15, the stored y is
        // 35.
        position_ = {target.x - base.x, target.y - base.y + parent_->scroll_top_};
    }
    held_offset_ = HeldOffset{position_, laid_position, size_};
    if (parent_)
        parent_->DirtyExtent();
}

float Element::GetScrollHeight() const {
    return std::max(size_.y, content_height_ + padding_[0] + padding_[2]);
}

void Element::SetScrollTop(float scroll_top) {
    // Scrolling ends when the bottom of the content is reached. With a scroll height of 320 and a
    // client height of 200 the limit is 120; content that fits gives 0.
    const float limit = std::max(0.0f, GetScrollHeight() - GetClientHeight());
    scroll_top_ = std::clamp(scroll_top, 0.0f, limit);
    DirtyExtent();
}

// Each element up to the document must be displayed, and then the document must be shown. Outside
// a document, the display values alone decide.
bool Element::IsVisible() {
    for (Element* e = this; e; e = e->parent_) {
        if (detail::StyleEngine::Get(e)[detail::Core().ids.display].keyword == 0)
            return false;
        if (auto* doc = dynamic_cast<ElementDocument*>(e))
            return doc->IsShown();
    }
    return true;
}

void detail::ElementText::SetText(const String& text) {
    text_ = text;
    // New text can change sizes but not styles, so only the layout is marked.
    DirtyLayout();
}

} // namespace zrui
