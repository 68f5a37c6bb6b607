#pragma once
// Box layout of the documents of a context, and hit testing of the laid-out boxes.
#include "zrui/Element.h"
#include "zrui/Interfaces.h"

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
};

} // namespace zrui::detail
