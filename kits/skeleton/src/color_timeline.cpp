/*
 * Animates a slot's colour, storing four floats per key so that sample can interpolate them and
 * mixColor can blend the result in by alpha.
 */
#include "zrspine/color_timeline.h"

#include "zrspine/skeleton.h"

#include "color_mix.h"

namespace zrspine {

void ColorTimeline::setFrame(std::size_t frame, float time, float r, float g, float b, float a)
{
    times_[frame] = time;
    float* out = &values_[frame * 4];
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
}

void ColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                          MixBlend blend, MixDirection) const
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex_)];
    if (!slot.bone().active)
        return;
    const Color& setup = slot.data().color;
    // Setup resets at once, First moves by alpha (red 1.0, set-up 0.0, alpha 0.25 gives 0.75), and
    // other blends keep the current colour.
    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup) {
            slot.color = setup;
        } else if (blend == MixBlend::First) {
            detail::stepTowardSetup(slot.color, setup, alpha);
        }
        return;
    }
    float value[4];
    sample(time, value);
    detail::mixColor(slot.color, setup, value, alpha, blend);
}

} // namespace zrspine
