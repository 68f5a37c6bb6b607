#pragma once

#include "zrspine/event.h"
#include "zrspine/timeline.h"

namespace zrspine {

// User events fired when the animation time passes their keys.
class EventTimeline : public Timeline {
public:
    explicit EventTimeline(std::size_t frameCount) : Timeline(frameCount), events_(frameCount) {}

    void setFrame(std::size_t frame, Event event);
    const std::vector<Event>& events() const { return events_; }

    // Appends the events with lastTime < key time <= time; when time < lastTime (a loop wrapped),
    // those after lastTime and those up to time.
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
               MixBlend blend, MixDirection direction) const override;
    std::uint64_t propertyId() const override { return makeId(TimelineType::Event, 0); }

private:
    std::vector<Event> events_;
};

} // namespace zrspine
