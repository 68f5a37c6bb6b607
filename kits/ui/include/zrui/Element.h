#pragma once
// A node of a document: tag, attributes, classes, style, children, events and its laid-out box.
#include "zrui/Dictionary.h"
#include "zrui/Event.h"
#include "zrui/Property.h"
#include "zrui/ReferenceCountable.h"

#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace zrui {

class Context;
class ElementDocument;
class ElementInstancer;
namespace detail {
class StyleEngine;
class LayoutEngine;
struct LayoutPass;
class Renderer;
struct ElementGeometry;
struct ComputedStyle;
} // namespace detail

using PropertyNameList = std::set<String>;

// Elements are reference counted: creation gives one reference to the creator, a parent holds
// one on each child. Custom elements derive from Element and are made by an ElementInstancer.
class Element : public ReferenceCountable {
public:
    explicit Element(const String& tag);
    ~Element() override;

    // --- identity and attributes
    const String& GetTagName() const { return tag_; }
    const String& GetId() const { return id_; }
    void SetId(const String& id);
    // Attribute values as set (RML gives texts); typed reads convert.
    template <typename T> T GetAttribute(const String& name, const T& default_value) const {
        return attributes_.Get<T>(name, default_value);
    }
    const Variant* GetAttribute(const String& name) const { return attributes_.Get(name); }
    bool HasAttribute(const String& name) const { return attributes_.Get(name) != nullptr; }
    // Sets an attribute; "id", "class" and "style" also change the element's id, classes and
    // inline style.
    void SetAttribute(const String& name, const Variant& value);
    void RemoveAttribute(const String& name);
    const XMLAttributes& GetAttributes() const { return attributes_; }

    // --- classes and pseudo-classes
    // The class attribute's names joined by single blanks.
    String GetClassNames() const;
    void SetClassNames(const String& class_names);
    void SetClass(const String& class_name, bool activate);
    bool IsClassSet(const String& class_name) const;
    // "hover", "active" or "focus" (set by the context's input handling).
    bool IsPseudoClassSet(const String& pseudo_class) const;
    void SetPseudoClass(const String& pseudo_class, bool activate);

    // --- style
    // Sets an inline property from its text (also shorthands "margin", "padding", "overflow").
    // false (and a log line) when the name is unknown or the text does not parse.
    bool SetProperty(const String& name, const String& value);
    // Removes an inline property; a shorthand removes all of its longhands.
    void RemoveProperty(const String& name);
    // The computed value (cascade, inheritance, default), or null for an unknown name.
    const Property* GetProperty(const String& name);
    template <typename T> T GetProperty(const String& name) {
        const Property* p = GetProperty(name);
        return p ? p->Get<T>() : T();
    }
    // Computed font size in context units.
    float GetFontSize();
    // Computed line height in context units.
    float GetLineHeight();

    // --- tree
    Element* GetParentNode() const { return parent_; }
    int GetNumChildren() const { return static_cast<int>(children_.size()); }
    Element* GetChild(int index) const;
    // Index among the parent's children, -1 without parent.
    int GetSiblingIndex() const;
    // Appends child, taking it out of its old parent; the parent takes a reference.
    void AppendChild(Element* child);
    // Inserts child before adjacent_element (appends when adjacent_element is not a child).
    void InsertBefore(Element* child, Element* adjacent_element);
    // Removes child and drops the parent's reference; false when it is not a child.
    bool RemoveChild(Element* child);
    bool HasChildNodes() const { return !children_.empty(); }
    // First element with this id in the subtree, this element included; null if none.
    Element* GetElementById(const String& id);
    void GetElementsByTagName(std::vector<Element*>& elements, const String& tag);
    // The document this element belongs to (itself for a document). An element made for a
    // document (Factory::InstanceElement with a parent, ElementDocument::CreateElement) and its
    // subtree belong to it even before they are appended. null otherwise.
    ElementDocument* GetOwnerDocument();
    // The context of the owner document (or of the root), or null.
    Context* GetContext();

    // --- markup
    // Replaces the children by elements parsed from RML text.
    void SetInnerRML(const String& rml);
    // The children written back as RML.
    String GetInnerRML() const;

    // --- events
    void AddEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    // Dispatches an event on this element: capture from the root down, target, then bubble up
    // (unless the type does not bubble). false when propagation was stopped.
    bool DispatchEvent(const String& type, const Dictionary& parameters, bool interruptible = false);
    // The element's own handling of events at target and bubble phase. The base scrolls on
    // "mousescroll" when the element is scrollable (and then stops the event).
    virtual void ProcessEvent(Event& event);
    // Gives this element the focus (its document too); false when it is not in a context.
    bool Focus();
    void Blur();
    // Dispatches "click" on this element.
    void Click();

    // --- box (context units; valid after the context's layout)
    // Position of the border box relative to the parent's border box.
    Vector2f GetRelativeOffset() const { return position_; }
    // Position of the border box in the context, after ancestors' scrolling.
    Vector2f GetAbsoluteOffset() const;
    float GetAbsoluteLeft() const { return GetAbsoluteOffset().x; }
    float GetAbsoluteTop() const { return GetAbsoluteOffset().y; }
    float GetOffsetLeft() const { return position_.x; }
    float GetOffsetTop() const { return position_.y; }
    float GetOffsetWidth() const { return size_.x; }
    float GetOffsetHeight() const { return size_.y; }
    // Padding box size.
    float GetClientWidth() const { return size_.x; }
    float GetClientHeight() const { return size_.y; }
    // Places the border box at offset from offset_parent's border box. The box stays there until
    // the offset is set again or a layout gives the box itself another place or size.
    void SetOffset(const Vector2f& offset, Element* offset_parent, bool offset_fixed = false);
    // Scrolling of the content (units); the top is kept within 0..scroll height - client height.
    float GetScrollTop() const { return scroll_top_; }
    void SetScrollTop(float scroll_top);
    // Height of the content plus padding (at least the client height).
    float GetScrollHeight() const;
    // Whether the element shows (display not none, and within a shown document).
    bool IsVisible();

    // --- hooks for custom elements
    // The context's update calls OnUpdate only on the elements that want it, so that a long
    // page with nothing to do costs an update nothing per element. Off by default.
    void SetWantsUpdates(bool wants);
    bool WantsUpdates() const { return wants_updates_; }
    virtual void OnUpdate() {}
    // Called while the element is drawn; an element whose subtree lies wholly outside the
    // context's area is not drawn.
    virtual void OnRender() {}
    virtual void OnLayout() {}
    // Called after a style change with the names of the properties whose value changed.
    virtual void OnPropertyChange(const PropertyNameList& changed_properties);
    // Called with child on the element itself when it is appended to a parent; running the base
    // passes the call on to the parent, so every ancestor hears it. An override that does not
    // run the base keeps it from the ancestors.
    virtual void OnChildAdd(Element* child);
    // Called on the parent (and, as above, its ancestors) before child is removed.
    virtual void OnChildRemove(Element* child);

    // Text of a text node ("#text"); empty for other elements.
    virtual const String& GetText() const;

    // Instancer that releases this element when its last reference goes (set by Factory).
    void SetInstancer(ElementInstancer* instancer);
    // The document a not yet appended element is made for (held until it is appended).
    void SetOwnerHint(ElementDocument* document);

protected:
    void OnReferenceDeactivate() override;
    // Marks the style of the owning tree as out of date; the layout follows only when a changed
    // property forces it. subtree false: only the pseudo-classes pseudo of this element changed.
    void DirtyStyle(bool subtree = true, unsigned pseudo = 0);
    void DirtyLayout();

private:
    friend class Context;
    friend class ElementDocument;
    friend class detail::StyleEngine;
    friend class detail::LayoutEngine;
    friend struct detail::LayoutPass;
    friend class detail::Renderer;

    struct ListenerEntry {
        EventListener* listener;
        bool capture;
    };
    // The listeners of one event type in the order added; a removed one leaves a null entry
    // until the list is compacted. Each listener's entries are found through its slots
    // (their indices), so that removing each of n listeners from one element (a list of n
    // entries torn down, each leaving the context's root) is not a search through all of them.
    struct ListenerList {
        String event;
        std::vector<ListenerEntry> entries;
        std::unordered_multimap<EventListener*, std::size_t> slots;
        std::size_t removed = 0;
    };
    // The list of the event type, or null.
    ListenerList* FindListeners(const String& event);

    void SetParent(Element* parent);
    // Tells first, then each ancestor for as long as the base operation runs, in a loop: a
    // recursion through the ancestors would overflow the stack on deep trees.
    static void PassNotice(Element* first, Element* child, void (Element::*notice)(Element*));
    void ParseClassNames(const String& text);
    void ApplyStyleAttribute(const String& text);
    void InvokeListeners(Event& event, bool capture_phase);
    // Drops the entries of removed listeners once no dispatch walks the lists.
    void CompactListeners();
    // Adds count to the elements wanting updates of this subtree and of every ancestor's.
    void CountUpdating(int count);
    // Marks the extent of this element and of its ancestors as out of date.
    void DirtyExtent();
    Element* GetTreeRoot();
    // On an element just taken from its parent: a tree of its own now, its styles and
    // layout computed whole.
    void MarkDetached();
    // On a tree's root: adds the element whose subtree needs its styles computed again, or
    // (subtree false: its pseudo-classes pseudo changed) the element whose style does, and its
    // subtree's only when the sheets select by one of those pseudo-classes of an ancestor or
    // its style changed.
    void QueueRestyle(Element* element, bool subtree = true, unsigned pseudo = 0);
    // Lets go of the root's list of subtrees to compute again.
    void ReleaseRestyle();

    String tag_;
    String id_;
    XMLAttributes attributes_;
    std::vector<String> classes_;
    unsigned pseudo_ = 0;
    Element* parent_ = nullptr;
    Context* context_ = nullptr; // set on a context's root and on documents of a context
    ElementDocument* owner_hint_ = nullptr; // holds a reference while the element is detached
    std::vector<Element*> children_;
    ElementInstancer* instancer_ = nullptr;
    // By event type: a dispatch walks the listeners of its own type only (the context's
    // root may hold one listener of another type for each entry of a long list). Lists are
    // never erased, so that a dispatch finds its list at the same index throughout.
    std::vector<ListenerList> listeners_;
    int dispatch_depth_ = 0;
    bool wants_updates_ = false;
    int updating_ = 0; // elements of the subtree, this one included, that want updates
    bool pass_notice_on_ = false; // set by the base OnChildAdd / OnChildRemove

    // Inline properties in the order set: property id and value.
    std::vector<std::pair<int, Property>> inline_;
    // Shared by the elements whose computed styles are equal (most entries of a list).
    std::shared_ptr<const detail::ComputedStyle> computed_;
    bool style_dirty_ = true;
    // On a tree's root: whether the whole tree needs its styles computed again, and
    // else the elements inserted or changed since the last style update, each held
    // by a reference. Selectors look at an element and its ancestors only, so a
    // change reaches the changed element's subtree alone: those subtrees are
    // computed, and building a list of n entries does not recompute the whole
    // tree n times.
    bool styles_changed_ = true;
    struct Restyle {
        Element* element;
        bool subtree;
        unsigned pseudo; // the pseudo-classes whose change queued it
    };
    std::vector<Restyle> restyle_;
    bool structure_dirty_ = true;

    // Box model (context units).
    Vector2f position_;      // border box, relative to the parent's border box
    Vector2f size_;          // border box (no borders: padding box)
    float padding_[4] = {};  // top, right, bottom, left
    float margin_[4] = {};
    float content_height_ = 0.0f;
    float scroll_top_ = 0.0f;
    bool laid_out_ = false;
    // Set by SetOffset: the place it gave, and the place and size the layout had given.
    struct HeldOffset {
        Vector2f offset;
        Vector2f laid_position;
        Vector2f laid_size;
    };
    std::optional<HeldOffset> held_offset_;
    bool box_geometry_dirty_ = false; // a background changed without a layout
    // Where the subtree lies, relative to the border box: the element's box and drawing and
    // its descendants' extents (scrolled, not clipped). Computed again only after a box in
    // the subtree moved, so that drawing and hit tests pass by subtrees away from the
    // context's area or the point. An out-of-date extent has out-of-date ancestors.
    Vector2f extent_min_;
    Vector2f extent_max_;
    bool extent_empty_ = true;
    bool extent_dirty_ = true;
    // Whether the children's extents follow each other downward (tops and bottoms each in
    // ascending order), so that those reaching into a band are found by bisection.
    bool children_descend_ = false;
    std::unique_ptr<detail::ElementGeometry> geometry_;
};

} // namespace zrui
