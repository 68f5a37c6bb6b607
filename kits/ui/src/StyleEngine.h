#pragma once
// Computes the style of every element: cascade of the document's sheets, inline style,
// inheritance and defaults, with font size and line height resolved to context units.
#include "zrui/Element.h"

#include <vector>

namespace zrui::detail {

class StyleSheet;

struct ComputedStyle {
    std::vector<Property> values; // indexed by property id
    float font_size = 12.0f;      // context units
    float line_height = 14.4f;    // context units
    std::size_t hash = 0;         // of the three above

    const Property& operator[](int id) const { return values[static_cast<std::size_t>(id)]; }
    bool operator==(const ComputedStyle& o) const {
        return hash == o.hash && font_size == o.font_size && line_height == o.line_height && values == o.values;
    }
};

class StyleEngine {
public:
    // Brings the computed style of element's whole tree up to date when it is out of date.
    static void Ensure(Element* element);
    // The element's computed style (brought up to date first).
    static const ComputedStyle& Get(Element* element);
    // Recomputes the styles of the tree under root.
    static void UpdateTree(Element* root);

private:
    // Recomputes the subtrees under each of starts in turn, the first one under the
    // style sheets given, the others under their documents', and tells the elements
    // whose properties changed. False, with the later ones undone, at a start that
    // left root's tree or whose parent has no style yet.
    static bool UpdateSubtrees(Element* root, const std::vector<Element::Restyle>& starts,
                               const std::vector<std::shared_ptr<const StyleSheet>>* rootSheets);
};

} // namespace zrui::detail
