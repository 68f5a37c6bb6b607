#pragma once
// Walks the laid-out documents in tree order and draws their geometry.
#include "zrui/ElementDocument.h"
#include "zrui/Interfaces.h"

#include <vector>

namespace zrui::detail {

class Renderer {
public:
    static void Render(Element* root, const std::vector<ElementDocument*>& documents, RenderInterface* render);
};

} // namespace zrui::detail
