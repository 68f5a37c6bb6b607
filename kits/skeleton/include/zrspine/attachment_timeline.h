#pragma once

#include "zrspine/timeline.h"

#include <string>

namespace zrspine {

class Slot;

// Which attachment one slot shows; keys hold steps, never blends.
class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(std::size_t frameCount, int slotIndex)
        : Timeline(frameCount), slotIndex_(slotIndex), names_(frameCount)
    {
    }

    int slotIndex() const { return slotIndex_; }
    // An empty name shows no attachment.
    void setFrame(std::size_t frame, float time, std::string attachmentName);
    const std::vector<std::string>& names() const { return names_; }

    // Attachment name in effect at `time`, or null before the first key.
    const std::string* nameAt(float time) const;

    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Attachment, slotIndex_); }

private:
    int slotIndex_;
    std::vector<std::string> names_;
};

} // namespace zrspine
