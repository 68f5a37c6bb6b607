#pragma once

#include "zrspine/bone.h"
#include "zrspine/color.h"
#include "zrspine/ik_constraint.h"
#include "zrspine/slot.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrspine {

class Attachment;
class SkeletonData;
class Skin;

// A posable instance of skeleton data: bones, slots, draw order, skin and placement.
// The data must outlive the skeleton.
class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;
    ~Skeleton();

    const SkeletonData& data() const { return data_; }

    const std::vector<std::unique_ptr<Bone>>& bones() const { return bones_; }
    const std::vector<std::unique_ptr<Slot>>& slots() const { return slots_; }
    const std::vector<std::unique_ptr<IkConstraint>>& ikConstraints() const { return ikConstraints_; }
    // Slots in the order they are drawn, back to front.
    std::vector<Slot*>& drawOrder() { return drawOrder_; }
    const std::vector<Slot*>& drawOrder() const { return drawOrder_; }
    Bone* rootBone() const { return bones_.empty() ? nullptr : bones_.front().get(); }

    // Placement of the whole skeleton; a negative scale mirrors it.
    float x = 0.0f, y = 0.0f, scaleX = 1.0f, scaleY = 1.0f;
    Color color;
    // Seconds the skeleton has been advanced by update.
    float time = 0.0f;

    void update(float delta) { time += delta; }

    // Computes every bone's world transform, applying IK constraints in their order.
    void updateWorldTransform();
    // Rebuilds the order of bone and constraint updates; done whenever the skin or the active parts change.
    void updateCache();

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    Bone* findBone(std::string_view name) const;
    Slot* findSlot(std::string_view name) const;
    IkConstraint* findIkConstraint(std::string_view name) const;

    Skin* skin() const { return skin_; }
    // Sets the skin of that name; false (and nothing changes) when the data has none.
    bool setSkin(std::string_view skinName);
    // Sets a skin (null for none). Slots showing the old skin's attachments get the new skin's of the same
    // name; without an old skin, slots get the new skin's set-up attachments.
    void setSkin(Skin* newSkin);

    // The attachment of that name for the slot in the current skin, else in the default skin; null if none.
    Attachment* getAttachment(int slotIndex, std::string_view attachmentName) const;
    // Shows the named attachment on the named slot; an empty name clears the slot. False (nothing changes)
    // when the slot or the attachment does not exist.
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

private:
    struct UpdateStep {
        Bone* bone;
        IkConstraint* ik;
    };
    void sortBone(Bone* bone);

    const SkeletonData& data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Slot*> drawOrder_;
    std::vector<std::unique_ptr<IkConstraint>> ikConstraints_;
    std::vector<UpdateStep> updateCache_;
    Skin* skin_ = nullptr;
};

} // namespace zrspine
