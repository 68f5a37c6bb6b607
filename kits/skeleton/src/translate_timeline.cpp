#include "zrspine/translate_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void TranslateTimeline::setFrame(std::size_t frame, float time, float x, float y)
{
    times_[frame] = time;
    values_[frame * 2] = x;
    values_[frame * 2 + 1] = y;
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                              MixBlend blend, MixDirection) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    const BoneData& data = bone.data();
    if (time < times_[0]) {
        if (blend == MixBlend::Setup) {
            bone.x = data.x;
            bone.y = data.y;
        } else if (blend == MixBlend::First) {
            bone.x += (data.x - bone.x) * alpha;
            bone.y += (data.y - bone.y) * alpha;
        }
        return;
    }
    float value[2];
    sample(time, value);
    switch (blend) {
    case MixBlend::Setup:
        bone.x = data.x + value[0] * alpha;
        bone.y = data.y + value[1] * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        bone.x += (data.x + value[0] - bone.x) * alpha;
        bone.y += (data.y + value[1] - bone.y) * alpha;
        break;
    case MixBlend::Add:
        bone.x += value[0] * alpha;
        bone.y += value[1] * alpha;
        break;
    }
}

} // namespace zrspine
