/*
 * Switches a slot's attachment by name at keyed times: apply picks the name in force and show
 * resolves it for that slot. Names cannot be interpolated, so alpha is ignored and a key holds
 * until the next one.
 */
#include "zrspine/attachment_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void AttachmentTimeline::setFrame(std::size_t frame, float time, std::string attachmentName)
{
    times_[frame] = time;
    names_[frame] = std::move(attachmentName);
}

const std::string* AttachmentTimeline::nameAt(float time) const
{
    // Null means no key has been reached; an empty name is a real key that clears the slot.
    if (beforeFirstKey(time))
        return nullptr;
    return &names_[frameAt(time)];
}

namespace {
void show(Skeleton& skeleton, Slot& slot, const std::string& name)
{
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot.data().index, name));
}
} // namespace

void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float,
                               MixBlend blend, MixDirection direction) const
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex_)];
    if (!slot.bone().active)
        return;
    // Mixing out never reads the keys; blends other than Setup leave the slot alone.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup)
            show(skeleton, slot, slot.data().attachmentName);
        return;
    }
    const std::string* name = nameAt(time);
    if (!name) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            show(skeleton, slot, slot.data().attachmentName);
        return;
    }
    show(skeleton, slot, *name);
}

} // namespace zrspine
