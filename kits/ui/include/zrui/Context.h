#pragma once
// A named UI context: its documents under one root element, input, update and rendering.
#include "zrui/ElementDocument.h"
#include "zrui/Input.h"
#include "zrui/Interfaces.h"

#include <vector>

namespace zrui {

class Context : public ReferenceCountable {
public:
    // Made by CreateContext; the creator holds the one reference.
    Context(const String& name, const Vector2i& dimensions, RenderInterface* render_interface);
    ~Context() override;

    const String& GetName() const { return name_; }
    void SetDimensions(const Vector2i& dimensions);
    const Vector2i& GetDimensions() const { return dimensions_; }
    // The element above every document; its style (such as font-size) is inherited by them.
    Element* GetRootElement() { return root_; }

    // Reads and parses an RML document through the FileInterface. The result carries one
    // reference for the caller. null (and a log line naming the file) when it cannot be loaded.
    ElementDocument* LoadDocument(const String& document_path);
    // An empty document made in code (one reference for the caller).
    ElementDocument* CreateDocument(const String& tag = "body");
    // Hides the document and takes it out of the context. It leaves the tree at the next
    // Update (or when the context dies), so unloading from inside an event is safe.
    void UnloadDocument(ElementDocument* document);
    void UnloadAllDocuments();
    int GetNumDocuments() const { return static_cast<int>(documents_.size()); }
    ElementDocument* GetDocument(int index) const;
    ElementDocument* GetDocument(const String& id) const;

    // Listeners on the root element: they hear the events of every document.
    void AddEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);
    void RemoveEventListener(const String& event, EventListener* listener, bool in_capture_phase = false);

    // Input. Positions in context units; button 0 left, 1 right, 2 middle; key_modifier_state
    // holds Input::KeyModifier bits. Each returns false when the event was stopped.
    bool ProcessMouseMove(int x, int y, int key_modifier_state);
    bool ProcessMouseButtonDown(int button_index, int key_modifier_state);
    bool ProcessMouseButtonUp(int button_index, int key_modifier_state);
    // Positive delta scrolls down by delta lines of the scrolled element.
    bool ProcessMouseWheel(int wheel_delta, int key_modifier_state);
    bool ProcessKeyDown(Input::KeyIdentifier key_identifier, int key_modifier_state);

    Element* GetFocusElement() const { return focus_; }
    Element* GetHoverElement() const { return hover_.empty() ? nullptr : hover_.front(); }
    Vector2i GetMousePosition() const { return mouse_; }

    // Removes unloaded documents, lays out what changed and calls OnUpdate on every element
    // that wants updates (Element::SetWantsUpdates), in document order.
    void Update();
    // Lays out what changed and draws every shown document through the render interface.
    void Render();
    RenderInterface* GetRenderInterface() const { return render_; }

    // Used by elements.
    bool SetFocus(Element* element);
    // Focuses the latest document of the focus history that is still shown,
    // leaving out those within leaving; false when there is none.
    bool FocusPreviousDocument(const Element* leaving);
    void OnElementDetached(Element* element);
    // The element under a point, or null.
    Element* GetElementAtPoint(const Vector2f& point);

private:
    friend class Element;

    void UpdateLayout();
    void UpdateHover();
    void ProcessUnloads();
    // A document taken out of the root (by RemoveChild): the context lets go of it.
    void ForgetDocument(Element* element);
    Dictionary MouseParameters(int key_modifier_state) const;

    String name_;
    Vector2i dimensions_;
    RenderInterface* render_;
    Element* root_;
    std::vector<ElementDocument*> documents_;
    std::vector<ElementDocument*> unloaded_;
    Element* focus_ = nullptr;          // holds a reference
    // The documents that held the focus, the latest last, hidden ones too: when
    // the focused document goes, keys go on to the latest of them still shown.
    // No references: a document leaves the list when it leaves the context.
    std::vector<ElementDocument*> focus_history_;
    std::vector<Element*> hover_;       // deepest first, each holds a reference
    Element* active_ = nullptr;         // the pressed element, holds a reference
    Vector2i mouse_;
};

} // namespace zrui
