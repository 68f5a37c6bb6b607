#pragma once
// A run of text inside an element ("#text"); it takes the style of its parent.
#include "zrui/Element.h"

namespace zrui::detail {

class ElementText : public Element {
public:
    explicit ElementText(const String& text) : Element("#text"), text_(text) {}
    const String& GetText() const override { return text_; }
    void SetText(const String& text);

private:
    String text_;
};

} // namespace zrui::detail
