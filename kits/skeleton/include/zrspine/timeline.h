#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zrspine {

class Skeleton;
struct Event;

// How a timeline's value meets the pose it is applied to.
enum class MixBlend {
    Setup,   // mixes from the set-up pose; before the first key, the set-up pose is restored
    First,   // mixes from the current pose; before the first key, the pose mixes back to set-up
    Replace, // mixes from the current pose; before the first key, the pose is left alone
    Add      // adds the key's difference from the set-up pose, times alpha
};

// Whether the animation is mixing in or out; only attachment and draw-order keys care.
enum class MixDirection { In, Out };

enum class TimelineType : std::uint64_t {
    Rotate, Translate, Scale, Shear, Attachment, Color, Deform, Event, DrawOrder, IkConstraint, TwoColor
};

// Keys of one property over time. Times are seconds, sorted.
class Timeline {
public:
    virtual ~Timeline() = default;

    // Poses the skeleton for `time`; alpha 0..1 weighs the key value against the pose. Event keys in
    // (lastTime, time] are appended to `events` when it is not null.
    virtual void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
                       MixBlend blend, MixDirection direction) const = 0;
    // Identifies the animated property; two timelines with the same id animate the same thing.
    virtual std::uint64_t propertyId() const = 0;

    std::size_t frameCount() const { return times_.size(); }
    const std::vector<float>& times() const { return times_; }

protected:
    explicit Timeline(std::size_t frameCount) : times_(frameCount, 0.0f) {}
    static std::uint64_t makeId(TimelineType type, std::uint64_t index)
    {
        return (static_cast<std::uint64_t>(type) << 48) | index;
    }
    // Index of the last key at or before `time`; `time` must not lie before the first key.
    std::size_t frameAt(float time) const;
    // Whether `time` lies before the first key. A time that is not a number (an infinite clock
    // wrapped into a loop) counts as before it too: no key can be sampled there.
    bool beforeFirstKey(float time) const { return !(time >= times_[0]); }

    std::vector<float> times_;
};

} // namespace zrspine
