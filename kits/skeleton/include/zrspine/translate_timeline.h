#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

// Position of one bone, added to its set-up position (skeleton units).
class TranslateTimeline : public CurveTimeline {
public:
    TranslateTimeline(std::size_t frameCount, int boneIndex) : CurveTimeline(frameCount, 2), boneIndex_(boneIndex) {}

    int boneIndex() const { return boneIndex_; }
    void setFrame(std::size_t frame, float time, float x, float y);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Translate, boneIndex_); }

protected:
    // Before the first key: the set-up pair, or a step toward it when mixing in first.
    static void mixToSetupBeforeFirstKey(float& x, float& y, float setupX, float setupY, float alpha, MixBlend blend);
    // Mixes a pair that keys offset from its set-up values (translation, shear).
    void applyOffsets(float& x, float& y, float setupX, float setupY, float time, float alpha, MixBlend blend) const;

    int boneIndex_;
};

} // namespace zrspine
