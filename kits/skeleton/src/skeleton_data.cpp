/*
 * Looks up parts of the loaded skeleton data by exact name, scanning each list from the front, so
 * the first of any duplicates wins. The pointers returned are borrowed from the lists, and a
 * missing name gives null, or -1 from the index lookups.
 */
#include "zrspine/skeleton_data.h"

#include <algorithm>

namespace zrspine {

namespace {
// Serves lists of smart pointers whose items have a name field. The return type comes from front()
// unevaluated, so an empty list is fine.
template <typename List>
auto findByName(const List& list, std::string_view name) -> decltype(list.front().get())
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->name == name; });
    return it == list.end() ? nullptr : it->get();
}
} // namespace

const BoneData* SkeletonData::findBone(std::string_view name) const { return findByName(bones, name); }

int SkeletonData::findBoneIndex(std::string_view name) const
{
    const BoneData* bone = findBone(name);
    // Gives the index stored in the record, not the position found.
    return bone ? bone->index : -1;
}

const SlotData* SkeletonData::findSlot(std::string_view name) const { return findByName(slots, name); }

int SkeletonData::findSlotIndex(std::string_view name) const
{
    const SlotData* slot = findSlot(name);
    return slot ? slot->index : -1;
}

Skin* SkeletonData::findSkin(std::string_view name) const
{
    // Skins and animations expose name() as a method, so findByName does not fit them.
    for (const auto& skin : skins)
        if (skin->name() == name)
            return skin.get();
    return nullptr;
}

const EventData* SkeletonData::findEvent(std::string_view name) const { return findByName(events, name); }

Animation* SkeletonData::findAnimation(std::string_view name) const
{
    for (const auto& animation : animations)
        if (animation->name() == name)
            return animation.get();
    return nullptr;
}

const IkConstraintData* SkeletonData::findIkConstraint(std::string_view name) const
{
    return findByName(ikConstraints, name);
}

} // namespace zrspine
