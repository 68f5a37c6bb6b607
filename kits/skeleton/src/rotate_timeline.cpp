#include "zrspine/rotate_timeline.h"

#include "zrspine/skeleton.h"

#include "math_util.h"

namespace zrspine {

using detail::wrapDegrees;

void RotateTimeline::setFrame(std::size_t frame, float time, float degrees)
{
    times_[frame] = time;
    values_[frame] = degrees;
}

float RotateTimeline::rotationAt(float time) const
{
    const std::size_t last = times_.size() - 1;
    if (time >= times_[last])
        return values_[last];
    const std::size_t frame = frameAt(time);
    const float percent = percentAt(frame, time);
    const float from = values_[frame];
    return from + wrapDegrees(values_[frame + 1] - from) * percent;
}

void RotateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                           MixBlend blend, MixDirection) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    const float setup = bone.data().rotation;
    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup)
            bone.rotation = setup;
        else if (blend == MixBlend::First)
            bone.rotation += wrapDegrees(setup - bone.rotation) * alpha;
        return;
    }
    float r = rotationAt(time);
    switch (blend) {
    case MixBlend::Setup:
        bone.rotation = setup + wrapDegrees(r) * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        r += setup - bone.rotation;
        bone.rotation += wrapDegrees(r) * alpha;
        break;
    case MixBlend::Add:
        // Between keys the angle added is taken within half a turn, as the other blends take it; at or after
        // the last key the format's runtimes add the key's whole angle.
        bone.rotation += (time >= times_.back() ? r : wrapDegrees(r)) * alpha;
        break;
    }
}

} // namespace zrspine
