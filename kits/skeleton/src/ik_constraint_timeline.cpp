/*
 * Animates an IK constraint's mix, softness, bend direction and compress and stretch switches from
 * keys stored as five floats each. Applying reads the shared time and value arrays and writes
 * straight into the skeleton's constraint, skipping an inactive one.
 */
#include "zrspine/ik_constraint_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void IkConstraintTimeline::setFrame(std::size_t frame, float time, float mix, float softness, int bendDirection,
                                    bool compress, bool stretch)
{
    times_[frame] = time;
    // The order of these five slots is relied on again in apply, where the switches are read back
    // from slots 2 to 4.
    float* out = &values_[frame * 5];
    out[0] = mix;
    out[1] = softness;
    out[2] = static_cast<float>(bendDirection);
    out[3] = compress ? 1.0f : 0.0f;
    out[4] = stretch ? 1.0f : 0.0f;
}

void IkConstraintTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                                 MixBlend blend, MixDirection direction) const
{
    IkConstraint& ik = *skeleton.ikConstraints()[static_cast<std::size_t>(constraintIndex_)];
    if (!ik.active)
        return;
    const IkConstraintData& data = ik.data();
    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup) {
            ik.setToSetupPose();
        } else if (blend == MixBlend::First) {
            // Eases the current values towards set-up by alpha, while the switches jump at once.
            // Blends other than Setup and First leave the constraint as it is before the first
            // key.
            ik.mix += (data.mix - ik.mix) * alpha;
            ik.softness += (data.softness - ik.softness) * alpha;
            ik.bendDirection = data.bendDirection;
            ik.compress = data.compress;
            ik.stretch = data.stretch;
        }
        return;
    }
    // Mix and softness blend; the switches step (taken from the key only while mixing in).
    const std::size_t last = times_.size() - 1;
    const std::size_t frame = time >= times_[last] ? last : frameAt(time);
    float value[5];
    sample(time, value);
    const float* key = &values_[frame * 5];
    if (blend == MixBlend::Setup) {
        ik.mix = data.mix + (value[0] - data.mix) * alpha;
        ik.softness = data.softness + (value[1] - data.softness) * alpha;
        if (direction == MixDirection::Out) {
            ik.bendDirection = data.bendDirection;
            ik.compress = data.compress;
            ik.stretch = data.stretch;
            return;
        }
    } else {
        ik.mix += (value[0] - ik.mix) * alpha;
        ik.softness += (value[1] - ik.softness) * alpha;
        if (direction == MixDirection::Out)
            return;
    }
    // Switches come from the key at or before the time: with bend 1 keyed at 0 and -1 at 1, time
    // 0.9 still gives 1.
    ik.bendDirection = static_cast<int>(key[2]);
    ik.compress = key[3] != 0.0f;
    ik.stretch = key[4] != 0.0f;
}

} // namespace zrspine
