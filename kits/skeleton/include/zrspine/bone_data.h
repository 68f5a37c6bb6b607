#pragma once

#include <string>

namespace zrspine {

// How a bone takes over the transform of its parent.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

// Set-up pose of one bone, as read from the skeleton file. Angles in degrees.
struct BoneData {
    int index = 0;
    std::string name;
    const BoneData* parent = nullptr;
    float length = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
    TransformMode transformMode = TransformMode::Normal;
    // When set, the bone is active only while the skeleton's skin lists it.
    bool skinRequired = false;
};

} // namespace zrspine
