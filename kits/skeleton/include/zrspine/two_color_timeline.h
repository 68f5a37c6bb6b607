/*
 * Animates both colours of a two-colour slot from one set of keys, so light and dark share their
 * frame times.
 */
#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

// Light and dark colour of one two-colour slot.
class TwoColorTimeline : public CurveTimeline {
public:
    // Seven values per frame: r, g, b, a for light and r2, g2, b2 for dark, which has no alpha.
    TwoColorTimeline(std::size_t frameCount, int slotIndex) : CurveTimeline(frameCount, 7), slotIndex_(slotIndex) {}

    int slotIndex() const { return slotIndex_; }
    void setFrame(std::size_t frame, float time, float r, float g, float b, float a, float r2, float g2, float b2);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::TwoColor, slotIndex_); }

private:
    int slotIndex_;
};

} // namespace zrspine
