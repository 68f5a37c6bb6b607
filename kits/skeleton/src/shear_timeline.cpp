/*
 * Hands an active bone's current and set-up shear to applyOffsets, which works on shearX and
 * shearY for the given time, alpha and blend.
 */
#include "zrspine/shear_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void ShearTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                          MixBlend blend, MixDirection) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    applyOffsets(bone.shearX, bone.shearY, bone.data().shearX, bone.data().shearY, time, alpha, blend);
}

} // namespace zrspine
