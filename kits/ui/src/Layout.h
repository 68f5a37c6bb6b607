#pragma once
// Box layout of the documents of a context, and hit testing of the laid-out boxes.
#include "zrui/Element.h"
#include "zrui/Interfaces.h"

#include <cstddef>
#include <utility>

namespace zrui::detail {

class LayoutEngine {
public:
    // Lays out every shown document under the context root at the context's size. Images are
    // loaded through render for their sizes; text is shaped with the loaded fonts.
    static void Layout(Element* root, const Vector2i& dimensions, RenderInterface* render);
    // The deepest element (not text) under point (context units) in document, or null.
    static Element* HitTest(Element* document, const Vector2f& point);
    // Rebuilds the quads of an element's background and picture for its current box.
    static void RebuildBoxGeometry(Element* element, RenderInterface* render);
    // Brings the extents of element's subtree up to date where they are out of date.
    static void UpdateExtent(Element* element);
    // The children of element, as a range of indices, whose extents may reach into the band
    // from top to bottom (in element's scrolled content, the coordinates of its children's
    // offsets): by bisection when the children descend in order, else all of them. Extents
    // up to date.
    static std::pair<std::size_t, std::size_t> ChildrenInBand(const Element* element, float top, float bottom);
    // Whether the extent of element, its border box at origin, reaches into the rectangle
    // from a to b. Extents up to date.
    static bool ExtentMeets(const Element* element, Vector2f origin, Vector2f a, Vector2f b);
};

} // namespace zrui::detail
