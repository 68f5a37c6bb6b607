#pragma once

#include "zrspine/translate_timeline.h"

namespace zrspine {

// Scale of one bone, as factors of its set-up scale.
class ScaleTimeline : public TranslateTimeline {
public:
    using TranslateTimeline::TranslateTimeline;

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Scale, boneIndex_); }
};

} // namespace zrspine
