#pragma once

#include "zrspine/color.h"
#include "zrspine/vertex_attachment.h"

#include <vector>

namespace zrspine {

// A cubic Bezier path that path constraints follow. Read, not drawn.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Path) {}

    bool closed = false;
    bool constantSpeed = true;
    std::vector<float> lengths; // length of each curve, skeleton units
    Color color{1.0f, 0.5f, 0.0f, 1.0f};
};

} // namespace zrspine
