/*
 * Keys one slot's colour over time, leaving key storage and the easing between keys to
 * CurveTimeline.
 */
#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

// Colour of one slot.
class ColorTimeline : public CurveTimeline {
public:
    // The stride of 4 gives each key one float for r, g, b and a, so three keys span 12 values.
    ColorTimeline(std::size_t frameCount, int slotIndex) : CurveTimeline(frameCount, 4), slotIndex_(slotIndex) {}

    int slotIndex() const { return slotIndex_; }
    void setFrame(std::size_t frame, float time, float r, float g, float b, float a);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Color, slotIndex_); }

private:
    int slotIndex_;
};

} // namespace zrspine
