#pragma once

#include <string>
#include <vector>

namespace zrspine {

struct BoneData;
struct SlotData;

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent };
enum class RotateMode { Tangent, Chain, ChainScale };

// Path constraint as read from the skeleton file. Kept for completeness; skeletons do not apply it.
struct PathConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<const BoneData*> bones;
    const SlotData* target = nullptr;
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0.0f;
    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
};

} // namespace zrspine
