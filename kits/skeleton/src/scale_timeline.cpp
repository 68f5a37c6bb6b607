/*
 * Animates a bone's local scale, with keys acting as factors on the set-up scale. After sampling,
 * full alpha writes or adds the result directly; a partial alpha goes through a branch chosen by
 * direction and blend that settles the sign before interpolating. Inactive bones are left
 * untouched.
 */
#include "zrspine/scale_timeline.h"

#include "zrspine/skeleton.h"

#include "math_util.h"

#include <cmath>

namespace zrspine {

using detail::signum;

void ScaleTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                          MixBlend blend, MixDirection direction) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    const BoneData& data = bone.data();
    if (beforeFirstKey(time)) {
        mixToSetupBeforeFirstKey(bone.scaleX, bone.scaleY, data.scaleX, data.scaleY, alpha, blend);
        return;
    }
    float value[2];
    sample(time, value);
    // A key of 1.5 on a set-up scale of 2 gives 3.
    const float x = value[0] * data.scaleX;
    const float y = value[1] * data.scaleY;
    // Nothing is interpolated at full alpha, so the key's sign can be taken as it is.
    if (alpha == 1.0f) {
        if (blend == MixBlend::Add) {
            bone.scaleX += x - data.scaleX;
            bone.scaleY += y - data.scaleY;
        } else {
            bone.scaleX = x;
            bone.scaleY = y;
        }
        return;
    }
    // While mixing, the sign (mirroring) is taken from one side only, the key's when mixing in and the current
    // scale's when mixing out, so the scale never passes through zero.
    float bx, by;
    if (direction == MixDirection::Out) {
        switch (blend) {
        case MixBlend::Setup:
            bx = data.scaleX;
            by = data.scaleY;
            // Only the key's size is used here. From a set-up scale of -1 towards a key result of
            // 2 at alpha 0.5, the scale becomes -1.5 and stays mirrored.
            bone.scaleX = bx + (std::abs(x) * signum(bx) - bx) * alpha;
            bone.scaleY = by + (std::abs(y) * signum(by) - by) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            bx = bone.scaleX;
            by = bone.scaleY;
            bone.scaleX = bx + (std::abs(x) * signum(bx) - bx) * alpha;
            bone.scaleY = by + (std::abs(y) * signum(by) - by) * alpha;
            break;
        case MixBlend::Add:
            // Adds the difference from set-up, with the key's size given the current scale's sign.
            bone.scaleX += (std::abs(x) * signum(bone.scaleX) - data.scaleX) * alpha;
            bone.scaleY += (std::abs(y) * signum(bone.scaleY) - data.scaleY) * alpha;
            break;
        }
    } else {
        switch (blend) {
        case MixBlend::Setup:
            bx = std::abs(data.scaleX) * signum(x);
            by = std::abs(data.scaleY) * signum(y);
            bone.scaleX = bx + (x - bx) * alpha;
            bone.scaleY = by + (y - by) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            // The current scale is flipped to the key's sign first: 2 mixed towards -1 at alpha
            // 0.5 starts from -2 and gives -1.5, where plain mixing would give 0.5.
            bx = std::abs(bone.scaleX) * signum(x);
            by = std::abs(bone.scaleY) * signum(y);
            bone.scaleX = bx + (x - bx) * alpha;
            bone.scaleY = by + (y - by) * alpha;
            break;
        case MixBlend::Add:
            // The set-up scale the key adds to takes the key's sign too, so a key of 0 gives 0.
            bx = signum(x);
            by = signum(y);
            // With scale 2, set-up 1, key result -3 and alpha 0.5 this is -2 + (-3 + 1) * 0.5, or
            // -3.
            bone.scaleX = std::abs(bone.scaleX) * bx + (x - std::abs(data.scaleX) * bx) * alpha;
            bone.scaleY = std::abs(bone.scaleY) * by + (y - std::abs(data.scaleY) * by) * alpha;
            break;
        }
    }
}

} // namespace zrspine
