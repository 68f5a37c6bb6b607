#pragma once

#include <string>
#include <vector>

namespace zrspine {

struct BoneData;

// Inverse-kinematics constraint: turns one or two bones so the chain reaches a target bone.
struct IkConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<const BoneData*> bones; // one or two, parent first
    const BoneData* target = nullptr;
    float mix = 1.0f;      // 0 keeps the pose, 1 reaches the target fully
    float softness = 0.0f; // distance over which a two-bone chain slows before it straightens
    int bendDirection = 1; // +1 or -1
    bool compress = false;
    bool stretch = false;
    bool uniform = false;
};

} // namespace zrspine
