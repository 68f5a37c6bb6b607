#pragma once

#include <string>
#include <vector>

namespace zrspine {

struct BoneData;

// Transform constraint as read from the skeleton file. Kept for completeness; skeletons do not apply it.
struct TransformConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<const BoneData*> bones;
    const BoneData* target = nullptr;
    float offsetRotation = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetScaleX = 0.0f;
    float offsetScaleY = 0.0f;
    float offsetShearY = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
    float scaleMix = 1.0f;
    float shearMix = 1.0f;
    bool relative = false;
    bool local = false;
};

} // namespace zrspine
