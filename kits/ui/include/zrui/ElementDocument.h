#pragma once
// The top element of one RML document: its body, style sheet, source and visibility.
#include "zrui/Element.h"

namespace zrui {

namespace detail {
class StyleSheet;
class LayoutEngine;
}

class ElementDocument : public Element {
public:
    enum FocusFlags { NONE = 0, MODAL = 1, FOCUS = 2 };

    ElementDocument(const String& tag = "body");
    ~ElementDocument() override;

    // Makes the document visible; with FOCUS it also takes the focus.
    void Show(int focus_flags = FOCUS);
    void Hide();
    bool IsShown() const { return shown_; }
    // The path the document was loaded from (empty for documents made in code).
    const String& GetSourceURL() const { return source_url_; }
    void SetSourceURL(const String& url) { source_url_ = url; }
    const String& GetTitle() const { return title_; }
    void SetTitle(const String& title) { title_ = title; }
    // A new element made by the factory (custom instancers included); the caller owns the
    // one reference.
    Element* CreateElement(const String& name);
    // Focus on the next (or, backward, previous) element with tab-index auto, wrapping.
    bool FocusNext(bool backward);

    // Tab, Shift+Tab and Return on key-down.
    void ProcessEvent(Event& event) override;

    // Used by the loader.
    void SetStyleSheets(std::vector<std::shared_ptr<const detail::StyleSheet>> sheets);
    const std::vector<std::shared_ptr<const detail::StyleSheet>>& GetStyleSheets() const { return sheets_; }
    void SetContext(Context* context) { context_ = context; }

private:
    friend class Context;
    friend class detail::LayoutEngine;
    String source_url_;
    String title_;
    bool shown_ = false;
    bool closing_ = false;
    std::vector<std::shared_ptr<const detail::StyleSheet>> sheets_;
};

} // namespace zrui
