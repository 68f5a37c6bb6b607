#pragma once

#include "zrspine/animation.h"
#include "zrspine/bone_data.h"
#include "zrspine/event_data.h"
#include "zrspine/ik_constraint_data.h"
#include "zrspine/path_constraint_data.h"
#include "zrspine/skin.h"
#include "zrspine/slot_data.h"
#include "zrspine/transform_constraint_data.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zrspine {

// Everything a skeleton file holds; shared, read-only, by every skeleton made from it.
class SkeletonData {
public:
    std::string name;
    std::string version; // the editor version that wrote the file
    std::string hash;
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f; // set-up pose bounds
    float fps = 30.0f;
    std::string imagesPath;
    std::string audioPath;

    std::vector<std::unique_ptr<BoneData>> bones; // parents before children
    std::vector<std::unique_ptr<SlotData>> slots; // set-up draw order
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<std::unique_ptr<IkConstraintData>> ikConstraints;
    std::vector<std::unique_ptr<TransformConstraintData>> transformConstraints;
    std::vector<std::unique_ptr<PathConstraintData>> pathConstraints;

    // Lookups by name; null (or -1) when absent.
    const BoneData* findBone(std::string_view name) const;
    int findBoneIndex(std::string_view name) const;
    const SlotData* findSlot(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;
    Skin* findSkin(std::string_view name) const;
    const EventData* findEvent(std::string_view name) const;
    Animation* findAnimation(std::string_view name) const;
    const IkConstraintData* findIkConstraint(std::string_view name) const;
};

} // namespace zrspine
