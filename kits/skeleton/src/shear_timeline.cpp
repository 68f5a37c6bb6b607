#include "zrspine/shear_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void ShearTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                          MixBlend blend, MixDirection) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    const BoneData& data = bone.data();
    if (time < times_[0]) {
        if (blend == MixBlend::Setup) {
            bone.shearX = data.shearX;
            bone.shearY = data.shearY;
        } else if (blend == MixBlend::First) {
            bone.shearX += (data.shearX - bone.shearX) * alpha;
            bone.shearY += (data.shearY - bone.shearY) * alpha;
        }
        return;
    }
    float value[2];
    sample(time, value);
    switch (blend) {
    case MixBlend::Setup:
        bone.shearX = data.shearX + value[0] * alpha;
        bone.shearY = data.shearY + value[1] * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        bone.shearX += (data.shearX + value[0] - bone.shearX) * alpha;
        bone.shearY += (data.shearY + value[1] - bone.shearY) * alpha;
        break;
    case MixBlend::Add:
        bone.shearX += value[0] * alpha;
        bone.shearY += value[1] * alpha;
        break;
    }
}

} // namespace zrspine
