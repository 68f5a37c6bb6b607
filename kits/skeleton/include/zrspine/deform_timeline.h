#pragma once

#include "zrspine/curve_timeline.h"

namespace zrspine {

class VertexAttachment;

// Vertex offsets of one vertex attachment in one slot. Keys of an unweighted attachment hold the
// deformed vertex positions; keys of a weighted one hold offsets.
class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(std::size_t frameCount, int slotIndex, const VertexAttachment& attachment)
        : CurveTimeline(frameCount, 0), slotIndex_(slotIndex), attachment_(attachment), vertices_(frameCount)
    {
    }

    int slotIndex() const { return slotIndex_; }
    const VertexAttachment& attachment() const { return attachment_; }
    void setFrame(std::size_t frame, float time, std::vector<float> vertices);

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override;

private:
    int slotIndex_;
    const VertexAttachment& attachment_;
    std::vector<std::vector<float>> vertices_;
};

} // namespace zrspine
