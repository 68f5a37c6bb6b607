#pragma once

#include "zrspine/timeline.h"

namespace zrspine {

// The order in which slots are drawn; keys hold steps.
class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(std::size_t frameCount) : Timeline(frameCount), orders_(frameCount) {}

    // drawOrder[i] is the set-up index of the slot drawn i-th; empty means the set-up order.
    void setFrame(std::size_t frame, float time, std::vector<int> drawOrder);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::DrawOrder, 0); }

private:
    std::vector<std::vector<int>> orders_;
};

} // namespace zrspine
