/*
 * Animates a bone's x and y from keys stored relative to its setup position. apply picks the bone
 * and skips it when inactive; applyOffsets blends the sampled offset in, handing times before the
 * first key to mixToSetupBeforeFirstKey.
 */
#include "zrspine/translate_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void TranslateTimeline::setFrame(std::size_t frame, float time, float x, float y)
{
    times_[frame] = time;
    values_[frame * 2] = x;
    values_[frame * 2 + 1] = y;
}

void TranslateTimeline::mixToSetupBeforeFirstKey(float& x, float& y, float setupX, float setupY, float alpha,
                                                 MixBlend blend)
{
    // Replace and Add leave x and y untouched before the first key.
    if (blend == MixBlend::Setup) {
        x = setupX;
        y = setupY;
    } else if (blend == MixBlend::First) {
        x += (setupX - x) * alpha;
        y += (setupY - y) * alpha;
    }
}

void TranslateTimeline::applyOffsets(float& x, float& y, float setupX, float setupY, float time, float alpha,
                                     MixBlend blend) const
{
    if (beforeFirstKey(time)) {
        mixToSetupBeforeFirstKey(x, y, setupX, setupY, alpha, blend);
        return;
    }
    float value[2];
    sample(time, value);
    switch (blend) {
    case MixBlend::Setup:
        x = setupX + value[0] * alpha;
        y = setupY + value[1] * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        // Moves part of the way to setup plus key: x 10, setup 4, key 2 and alpha 0.5 give 10 + (6
        // - 10) * 0.5 = 8.
        x += (setupX + value[0] - x) * alpha;
        y += (setupY + value[1] - y) * alpha;
        break;
    case MixBlend::Add:
        // Leaves the setup position out, so repeated calls accumulate.
        x += value[0] * alpha;
        y += value[1] * alpha;
        break;
    }
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                              MixBlend blend, MixDirection) const
{
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(boneIndex_)];
    if (!bone.active)
        return;
    applyOffsets(bone.x, bone.y, bone.data().x, bone.data().y, time, alpha, blend);
}

} // namespace zrspine
