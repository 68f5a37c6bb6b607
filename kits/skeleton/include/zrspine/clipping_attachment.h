#pragma once

#include "zrspine/color.h"
#include "zrspine/vertex_attachment.h"

namespace zrspine {

struct SlotData;

// A polygon that clips the slots drawn after it up to its end slot. Read, not applied.
class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Clipping) {}

    const SlotData* endSlot = nullptr;
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
};

} // namespace zrspine
