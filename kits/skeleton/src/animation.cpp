/*
 * Poses a skeleton by applying its timelines in stored order at one time, wrapped first when
 * looping.
 */
#include "zrspine/animation.h"

#include <cmath>

namespace zrspine {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration)
{
    for (const auto& timeline : timelines_)
        ids_.insert(timeline->propertyId());
}

void Animation::apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
                      float alpha, MixBlend blend, MixDirection direction) const
{
    // With duration 2, time 5 wraps to 1; a zero duration would make fmod return NaN.
    if (loop && duration_ != 0.0f) {
        time = std::fmod(time, duration_);
        // A lastTime of -1 stays unwrapped, so a key at time 0 still falls in (lastTime, time].
        if (lastTime > 0.0f)
            lastTime = std::fmod(lastTime, duration_);
    }
    for (const auto& timeline : timelines_)
        timeline->apply(skeleton, lastTime, time, events, alpha, blend, direction);
}

} // namespace zrspine
