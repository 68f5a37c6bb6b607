/*
 * Animates a slot's light and dark colours together from keys of seven floats, four light channels
 * and then three dark ones. apply skips slots on inactive bones, goes back to or towards the setup
 * colours before the first key, and otherwise samples once and mixes both colours with the same
 * alpha and blend mode.
 */
#include "zrspine/two_color_timeline.h"

#include "zrspine/skeleton.h"

#include "color_mix.h"

namespace zrspine {

void TwoColorTimeline::setFrame(std::size_t frame, float time, float r, float g, float b, float a, float r2,
                                float g2, float b2)
{
    times_[frame] = time;
    float* out = &values_[frame * 7];
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
    out[4] = r2;
    out[5] = g2;
    out[6] = b2;
}

void TwoColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                             MixBlend blend, MixDirection) const
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex_)];
    if (!slot.bone().active)
        return;
    const Color& setup = slot.data().color;
    // A slot without a dark setup colour counts as having opaque black.
    const Color setupDark = slot.data().darkColor.value_or(Color{0.0f, 0.0f, 0.0f, 1.0f});
    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup) {
            slot.color = setup;
            slot.darkColor = setupDark;
        } else if (blend == MixBlend::First) {
            detail::stepTowardSetup(slot.color, setup, alpha);
            // The dark colour has no alpha of its own.
            detail::stepTowardSetup(slot.darkColor, setupDark, alpha, false);
        }
        return;
    }
    float value[7];
    sample(time, value);
    detail::mixColor(slot.color, setup, value, alpha, blend);
    // Keys hold no dark alpha, so 1 fills the fourth channel and matches the fallback above.
    const float dark[4] = {value[4], value[5], value[6], 1.0f};
    detail::mixColor(slot.darkColor, setupDark, dark, alpha, blend);
}

} // namespace zrspine
