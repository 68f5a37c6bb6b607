#pragma once

#include "zrspine/attachment.h"
#include "zrspine/color.h"

namespace zrspine {

// A single point with a direction in its bone's space. Read, not drawn.
class PointAttachment : public Attachment {
public:
    explicit PointAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Point) {}

    float x = 0.0f, y = 0.0f;
    float rotation = 0.0f; // degrees
    Color color{0.95f, 0.95f, 0.0f, 1.0f};
};

} // namespace zrspine
