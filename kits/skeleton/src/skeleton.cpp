/*
 * Builds the live bones, slots and IK constraints from shared skeleton data and computes the world
 * pose. updateCache works out an ordered list of steps from the hierarchy, the constraints and the
 * current skin; updateWorldTransform then replays that list for each pose. Anything that changes
 * which bones or constraints are active must rebuild the list first, as setSkin does. Slots take
 * their attachments from the current skin, with the default skin as fallback.
 */
#include "zrspine/skeleton.h"

#include "zrspine/skeleton_data.h"
#include "zrspine/skin.h"

#include <algorithm>

namespace zrspine {

Skeleton::Skeleton(const SkeletonData& data) : data_(data)
{
    bones_.reserve(data.bones.size());
    for (const auto& boneData : data.bones) {
        // The parent is fetched from the bones built so far, so the data must list parents before
        // their children, each at the position its index gives.
        Bone* parent = boneData->parent ? bones_[static_cast<std::size_t>(boneData->parent->index)].get() : nullptr;
        bones_.push_back(std::make_unique<Bone>(*boneData, *this, parent));
    }
    slots_.reserve(data.slots.size());
    for (const auto& slotData : data.slots) {
        Bone& bone = *bones_[static_cast<std::size_t>(slotData->boneData->index)];
        slots_.push_back(std::make_unique<Slot>(*slotData, bone));
        drawOrder_.push_back(slots_.back().get());
    }
    // Constraints look up their bones in the skeleton, so they come after the bones; the update
    // list needs both.
    for (const auto& ikData : data.ikConstraints)
        ikConstraints_.push_back(std::make_unique<IkConstraint>(*ikData, *this));
    updateCache();
}

Skeleton::~Skeleton() = default;

// Appends a bone after its ancestors. A set sorted_ flag means the bone needs no step now, because
// it is already listed, inactive or handled by a constraint.
void Skeleton::sortBone(Bone* bone)
{
    if (bone->sorted_)
        return;
    if (bone->parent_)
        sortBone(bone->parent_);
    bone->sorted_ = true;
    updateCache_.push_back({bone, nullptr});
}

namespace {
// Clears the flag down the whole active subtree so these bones are listed again after the
// constraint. A bone listed earlier can therefore appear twice.
void markUnsorted(const std::vector<Bone*>& bones, auto& setSorted)
{
    for (Bone* bone : bones) {
        if (!bone->active)
            continue;
        markUnsorted(bone->children(), setSorted);
        setSorted(bone, false);
    }
}
} // namespace

void Skeleton::updateCache()
{
    updateCache_.clear();
    for (auto& bone : bones_) {
        bone->active = !bone->data().skinRequired;
        // Inactive bones count as sorted, which keeps them out of the list.
        bone->sorted_ = !bone->active;
    }
    if (skin_) {
        for (const BoneData* boneData : skin_->bones) {
            // A bone the skin needs is useless without its ancestors, so the whole chain up to the
            // root is switched on.
            for (Bone* bone = bones_[static_cast<std::size_t>(boneData->index)].get(); bone; bone = bone->parent_) {
                bone->active = true;
                bone->sorted_ = false;
            }
        }
    }

    std::vector<IkConstraint*> constraints;
    for (auto& ik : ikConstraints_)
        constraints.push_back(ik.get());
    // Constraints with equal order keep their order in the data.
    std::stable_sort(constraints.begin(), constraints.end(),
                     [](const IkConstraint* a, const IkConstraint* b) { return a->data().order < b->data().order; });
    auto setSorted = [](Bone* bone, bool sorted) { bone->sorted_ = sorted; };
    for (IkConstraint* ik : constraints) {
        const auto& skinIks = skin_ ? skin_->ikConstraints : std::vector<const IkConstraintData*>{};
        // Runs only if its target and its constrained bones are active and, when it requires a
        // skin, the current skin lists it.
        ik->active = ik->target()->active &&
                     (!ik->data().skinRequired ||
                      std::find(skinIks.begin(), skinIks.end(), &ik->data()) != skinIks.end());
        for (Bone* bone : ik->bones())
            ik->active = ik->active && bone->active;
        if (!ik->active)
            continue;
        // The target and the first bone need world transforms before the constraint reads them.
        sortBone(ik->target());
        Bone* parent = ik->bones().front();
        sortBone(parent);
        updateCache_.push_back({nullptr, ik});
        // Bones below the constrained ones must follow the constraint's result.
        markUnsorted(parent->children(), setSorted);
        // The constraint itself writes its last bone, so a separate step would overwrite the
        // result. For root, upper, lower and hand, with the constraint on upper and lower and the
        // target under root, the list is root, target, upper, constraint, hand.
        ik->bones().back()->sorted_ = true;
    }
    for (auto& bone : bones_)
        sortBone(bone.get());
}

void Skeleton::updateWorldTransform()
{
    // Constraints work on the applied values, so these are reset from the local pose each time;
    // otherwise one update's result would feed into the next.
    for (auto& bone : bones_) {
        bone->ax = bone->x;
        bone->ay = bone->y;
        bone->arotation = bone->rotation;
        bone->ascaleX = bone->scaleX;
        bone->ascaleY = bone->scaleY;
        bone->ashearX = bone->shearX;
        bone->ashearY = bone->shearY;
        bone->appliedValid = true;
    }
    // Each step holds either a bone or a constraint, with the other pointer null.
    for (const UpdateStep& step : updateCache_) {
        if (step.bone)
            step.bone->updateWorldTransform();
        else
            step.ik->apply();
    }
}

void Skeleton::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose()
{
    for (auto& bone : bones_)
        bone->setToSetupPose();
    for (auto& ik : ikConstraints_)
        ik->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose()
{
    // Rebuilding the list also undoes any change of draw order.
    drawOrder_.clear();
    for (auto& slot : slots_) {
        drawOrder_.push_back(slot.get());
        slot->setToSetupPose();
    }
}

// A linear search for an exact name; the pointer stays owned by the skeleton. The slot and
// constraint lookups work the same way.
Bone* Skeleton::findBone(std::string_view name) const
{
    for (const auto& bone : bones_)
        if (bone->data().name == name)
            return bone.get();
    return nullptr;
}

Slot* Skeleton::findSlot(std::string_view name) const
{
    for (const auto& slot : slots_)
        if (slot->data().name == name)
            return slot.get();
    return nullptr;
}

IkConstraint* Skeleton::findIkConstraint(std::string_view name) const
{
    for (const auto& ik : ikConstraints_)
        if (ik->data().name == name)
            return ik.get();
    return nullptr;
}

bool Skeleton::setSkin(std::string_view skinName)
{
    Skin* skin = data_.findSkin(skinName);
    if (!skin)
        return false;
    setSkin(skin);
    return true;
}

// Replacing a skin passes the old one to attachAll; a first skin fills slots by their set-up
// attachment names. Null removes the skin but leaves the slots' attachments as they are.
void Skeleton::setSkin(Skin* newSkin)
{
    if (newSkin == skin_)
        return;
    if (newSkin) {
        if (skin_) {
            newSkin->attachAll(*this, *skin_);
        } else {
            for (auto& slot : slots_) {
                const std::string& name = slot->data().attachmentName;
                if (name.empty())
                    continue;
                if (Attachment* attachment = newSkin->getAttachment(slot->data().index, name))
                    slot->setAttachment(attachment);
            }
        }
    }
    // Assigned only now because the code above needs the old skin, yet before updateCache, which
    // reads the new skin's bones and constraints.
    skin_ = newSkin;
    updateCache();
}

Attachment* Skeleton::getAttachment(int slotIndex, std::string_view attachmentName) const
{
    if (skin_)
        if (Attachment* attachment = skin_->getAttachment(slotIndex, attachmentName))
            return attachment;
    return data_.defaultSkin ? data_.defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

// An empty attachment name clears the slot and succeeds. An unknown slot or attachment returns
// false and changes nothing.
bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName)
{
    Slot* slot = findSlot(slotName);
    if (!slot)
        return false;
    if (attachmentName.empty()) {
        slot->setAttachment(nullptr);
        return true;
    }
    Attachment* attachment = getAttachment(slot->data().index, attachmentName);
    if (!attachment)
        return false;
    slot->setAttachment(attachment);
    return true;
}

} // namespace zrspine
