/*
 * Deforms an attachment's vertices by interpolating between keyed arrays and mixing the result
 * into slot.deform. That buffer lives on between calls: empty stands for the set-up shape, and its
 * size tells apply whether it can be mixed from as it is.
 */
#include "zrspine/deform_timeline.h"

#include "zrspine/skeleton.h"
#include "zrspine/vertex_attachment.h"

namespace zrspine {

void DeformTimeline::setFrame(std::size_t frame, float time, std::vector<float> vertices)
{
    times_[frame] = time;
    vertices_[frame] = std::move(vertices);
}

std::uint64_t DeformTimeline::propertyId() const
{
    // The slot index takes the low bits and the attachment id sits above them: id 3 with slot 5
    // gives 0x30005, so two attachments in one slot get different values.
    return makeId(TimelineType::Deform, (static_cast<std::uint64_t>(attachment_.id()) << 16) |
                                            static_cast<std::uint64_t>(slotIndex_));
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha,
                           MixBlend blend, MixDirection) const
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(slotIndex_)];
    if (!slot.bone().active)
        return;
    const auto* vertexAttachment = dynamic_cast<const VertexAttachment*>(slot.attachment());
    // The slot may be showing something else; the keys fit only an attachment whose
    // deformAttachment is this timeline's own.
    if (!vertexAttachment || vertexAttachment->deformAttachment != &attachment_)
        return;
    std::vector<float>& deform = slot.deform;
    // An empty buffer holds no current pose to mix from, so the caller's blend gives way to Setup.
    if (deform.empty())
        blend = MixBlend::Setup;
    // The first key sets the length, and the other keys must be at least as long because the loop
    // below indexes them by this count.
    const std::size_t count = vertices_[0].size();
    // Unweighted keys hold positions and mix from the set-up vertices; weighted keys hold offsets from zero.
    const bool weighted = vertexAttachment->weighted();
    const std::vector<float>& setupVertices = vertexAttachment->vertices;
    auto setupAt = [&](std::size_t i) { return weighted || i >= setupVertices.size() ? 0.0f : setupVertices[i]; };

    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup) {
            deform.clear();
        } else if (blend == MixBlend::First) {
            if (alpha == 1.0f) {
                deform.clear();
                return;
            }
            deform.resize(count, 0.0f);
            for (std::size_t i = 0; i < count; ++i)
                deform[i] += (setupAt(i) - deform[i]) * alpha;
        }
        return;
    }

    // A different size means the old values do not match these keys, so every element restarts
    // from set-up.
    const bool fresh = deform.size() != count;
    deform.resize(count, 0.0f);
    if (fresh)
        for (std::size_t i = 0; i < count; ++i)
            deform[i] = setupAt(i);

    const std::size_t last = times_.size() - 1;
    const std::vector<float>* from;
    const std::vector<float>* to;
    float percent;
    if (time >= times_[last]) {
        // From the last key on, both ends are the same array, so no key past the end is read.
        from = to = &vertices_[last];
        percent = 0.0f;
    } else {
        const std::size_t frame = frameAt(time);
        from = &vertices_[frame];
        to = &vertices_[frame + 1];
        percent = percentAt(frame, time);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float value = (*from)[i] + ((*to)[i] - (*from)[i]) * percent;
        switch (blend) {
        case MixBlend::Setup:
            deform[i] = setupAt(i) + (value - setupAt(i)) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            deform[i] += (value - deform[i]) * alpha;
            break;
        case MixBlend::Add:
            // Adds only the difference from set-up: set-up 10, value 14 and alpha 0.5 add 2 to
            // whatever is there.
            deform[i] += (value - setupAt(i)) * alpha;
            break;
        }
    }
}

} // namespace zrspine
