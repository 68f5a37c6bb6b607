/*
 * Keys the settings of one IK constraint over time, with value storage and curves inherited from
 * CurveTimeline.
 */
#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

// Mix, softness, bend direction, compress and stretch of one IK constraint.
class IkConstraintTimeline : public CurveTimeline {
public:
    // The stride of 5 matches the five settings setFrame takes after the time, so bendDirection
    // and the two flags share float storage with mix and softness.
    IkConstraintTimeline(std::size_t frameCount, int constraintIndex)
        : CurveTimeline(frameCount, 5), constraintIndex_(constraintIndex)
    {
    }

    int constraintIndex() const { return constraintIndex_; }
    void setFrame(std::size_t frame, float time, float mix, float softness, int bendDirection, bool compress,
                  bool stretch);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::IkConstraint, constraintIndex_); }

private:
    int constraintIndex_;
};

} // namespace zrspine
