#pragma once

#include "zrspine/translate_timeline.h"

namespace zrspine {

// Shear of one bone, in degrees added to its set-up shear.
class ShearTimeline : public TranslateTimeline {
public:
    using TranslateTimeline::TranslateTimeline;

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Shear, boneIndex_); }
};

} // namespace zrspine
