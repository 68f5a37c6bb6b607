#pragma once

#include "zrspine/color.h"
#include "zrspine/slot_data.h"

#include <vector>

namespace zrspine {

class Attachment;
class Bone;
class Skeleton;

// One slot of a skeleton: the attachment it shows on its bone, its colour and its deform offsets.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone);

    const SlotData& data() const { return data_; }
    Bone& bone() const { return bone_; }
    Skeleton& skeleton() const;

    Color color;
    Color darkColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool hasDarkColor() const { return data_.darkColor.has_value(); }

    Attachment* attachment() const { return attachment_; }
    // Shows the attachment (null for none). Deform offsets are kept only when the new attachment takes
    // the same deform keys as the old one.
    void setAttachment(Attachment* attachment);

    // Vertex offsets of the current vertex attachment set by deform keys; empty when not deformed.
    std::vector<float> deform;

    // Bookkeeping of the animation state: in which apply the attachment was last keyed, and by whom.
    int attachmentMark = 0;

    void setToSetupPose();

private:
    const SlotData& data_;
    Bone& bone_;
    Attachment* attachment_ = nullptr;
};

} // namespace zrspine
