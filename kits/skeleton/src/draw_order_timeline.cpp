/*
 * Rearranges the skeleton's draw order at keyed times, without mixing between keys. A key lists
 * slot indices in drawing order; an empty key restores the order of the slots themselves, as the
 * set-up cases do.
 */
#include "zrspine/draw_order_timeline.h"

#include "zrspine/skeleton.h"

namespace zrspine {

void DrawOrderTimeline::setFrame(std::size_t frame, float time, std::vector<int> drawOrder)
{
    times_[frame] = time;
    orders_[frame] = std::move(drawOrder);
}

namespace {
void setupOrder(Skeleton& skeleton)
{
    auto& drawOrder = skeleton.drawOrder();
    drawOrder.clear();
    for (const auto& slot : skeleton.slots())
        drawOrder.push_back(slot.get());
}
} // namespace

void DrawOrderTimeline::apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float,
                              MixBlend blend, MixDirection direction) const
{
    // On the way out no key is applied; only a Setup blend changes the order.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup)
            setupOrder(skeleton);
        return;
    }
    if (beforeFirstKey(time)) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            setupOrder(skeleton);
        return;
    }
    const std::vector<int>& order = orders_[frameAt(time)];
    if (order.empty()) {
        setupOrder(skeleton);
        return;
    }
    auto& drawOrder = skeleton.drawOrder();
    const auto& slots = skeleton.slots();
    drawOrder.resize(order.size());
    // Entries are slot indices, not offsets: {2, 0, 1} puts slot 2 first, then 0, then 1.
    for (std::size_t i = 0; i < order.size(); ++i)
        drawOrder[i] = slots[static_cast<std::size_t>(order[i])].get();
}

} // namespace zrspine
