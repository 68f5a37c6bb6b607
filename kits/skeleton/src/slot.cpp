/*
 * Holds a slot's current colours, attachment and deform offsets. Construction already runs
 * setToSetupPose, which resolves the attachment name through the bone's skeleton.
 */
#include "zrspine/slot.h"

#include "zrspine/bone.h"
#include "zrspine/skeleton.h"
#include "zrspine/skeleton_data.h"
#include "zrspine/vertex_attachment.h"

namespace zrspine {

Slot::Slot(const SlotData& data, Bone& bone) : data_(data), bone_(bone) { setToSetupPose(); }

Skeleton& Slot::skeleton() const { return bone_.skeleton(); }

void Slot::setAttachment(Attachment* attachment)
{
    if (attachment_ == attachment)
        return;
    const auto* oldVertex = dynamic_cast<const VertexAttachment*>(attachment_);
    const auto* newVertex = dynamic_cast<const VertexAttachment*>(attachment);
    // Deform offsets survive only a swap between vertex attachments that share one
    // deformAttachment.
    if (!oldVertex || !newVertex || oldVertex->deformAttachment != newVertex->deformAttachment)
        deform.clear();
    attachment_ = attachment;
}

void Slot::setToSetupPose()
{
    color = data_.color;
    if (data_.darkColor)
        darkColor = *data_.darkColor;
    if (data_.attachmentName.empty()) {
        setAttachment(nullptr);
    } else {
        // Nulling first defeats the early return in setAttachment, so deform is cleared even when
        // the setup attachment is already current.
        attachment_ = nullptr;
        setAttachment(skeleton().getAttachment(data_.index, data_.attachmentName));
    }
}

} // namespace zrspine
