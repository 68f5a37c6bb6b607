#pragma once

#include "zrspine/color.h"
#include "zrspine/vertex_attachment.h"

namespace zrspine {

// An invisible polygon, for hit tests and physics shapes.
class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(std::string name)
        : VertexAttachment(std::move(name), AttachmentType::BoundingBox) {}

    Color color{0.38f, 0.94f, 0.0f, 1.0f}; // editor colour
};

} // namespace zrspine
