#include "zrspine/event_timeline.h"

#include <limits>

namespace zrspine {

void EventTimeline::setFrame(std::size_t frame, Event event)
{
    times_[frame] = event.time;
    events_[frame] = std::move(event);
}

void EventTimeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* fired,
                          float alpha, MixBlend blend, MixDirection direction) const
{
    if (!fired || times_.empty())
        return;
    const std::size_t count = times_.size();
    if (lastTime > time) {
        // The animation wrapped: fire what lies after the last time, then start from the beginning.
        apply(skeleton, lastTime, std::numeric_limits<float>::max(), fired, alpha, blend, direction);
        lastTime = -1.0f;
    } else if (lastTime >= times_[count - 1]) {
        return;
    }
    if (beforeFirstKey(time))
        return;
    std::size_t frame;
    if (lastTime < times_[0]) {
        frame = 0;
    } else {
        // First key after lastTime; keys sharing a time fire together.
        frame = frameAt(lastTime) + 1;
    }
    for (; frame < count && time >= times_[frame]; ++frame)
        fired->push_back(&events_[frame]);
}

} // namespace zrspine
