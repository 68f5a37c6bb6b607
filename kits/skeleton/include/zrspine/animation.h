#pragma once

#include "zrspine/timeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace zrspine {

// A named set of timelines with a duration in seconds.
class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    float duration() const { return duration_; }
    bool hasTimeline(std::uint64_t propertyId) const { return ids_.count(propertyId) != 0; }

    // Poses the skeleton at `time`; a looping animation wraps both times into its duration.
    void apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
               float alpha, MixBlend blend, MixDirection direction) const;

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    std::unordered_set<std::uint64_t> ids_;
    float duration_;
};

} // namespace zrspine
