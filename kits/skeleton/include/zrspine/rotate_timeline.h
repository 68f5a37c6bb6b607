#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

// Rotation of one bone, in degrees added to its set-up rotation; keys turn the short way round.
class RotateTimeline : public CurveTimeline {
public:
    RotateTimeline(std::size_t frameCount, int boneIndex) : CurveTimeline(frameCount, 1), boneIndex_(boneIndex) {}

    int boneIndex() const { return boneIndex_; }
    void setFrame(std::size_t frame, float time, float degrees);
    // Key rotation at `time` relative to set-up (not before the first key).
    float rotationAt(float time) const;

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Rotate, boneIndex_); }

private:
    int boneIndex_;
};

} // namespace zrspine
