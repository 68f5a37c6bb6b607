#pragma once

#include "zrspine/timeline.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zrspine {

class Animation;
class AnimationState;
struct Event;

// What the animation state reports about a track entry.
enum class EventType {
    Start,     // the entry became current on its track
    Interrupt, // another entry replaced it (it may still be mixing out)
    End,       // it will never be applied again
    Complete,  // it finished a play-through (every loop, or once at the end)
    Dispose,   // it is about to be destroyed; the pointer is invalid afterwards
    Event      // a user event key was passed
};

// Receives reports; `event` is set only for EventType::Event. Called after the state has finished changing,
// so a listener may set or clear animations.
using AnimationStateListener = std::function<void(AnimationState& state, EventType type, class TrackEntry* entry,
                                                  const Event* event)>;

// One animation playing (or queued) on a track. Owned by the animation state; valid until it is disposed.
// Times are seconds.
class TrackEntry {
public:
    const Animation& animation() const { return *animation_; }
    int trackIndex() const { return trackIndex_; }

    bool loop = false;
    // Hold the previous entry's keyed values instead of mixing them out.
    bool holdPrevious = false;
    // Mix progress below which the entry mixing out still fires events, sets attachments, orders slots.
    float eventThreshold = 0.0f;
    float attachmentThreshold = 0.0f;
    float drawOrderThreshold = 0.0f;
    // The part of the animation that is played.
    float animationStart = 0.0f;
    float animationEnd = 0.0f;
    // Animation time last applied; -1 before the first application.
    float animationLast = -1.0f;
    // Seconds before the entry starts (queued entries), counted down by update.
    float delay = 0.0f;
    // Seconds the entry has played.
    float trackTime = 0.0f;
    // Track time last applied; -1 before the first application.
    float trackLast = -1.0f;
    // Track time at which a non-looping entry with nothing queued ends.
    float trackEnd = 0.0f;
    float timeScale = 1.0f;
    float alpha = 1.0f;
    // Seconds of mixing from the previous entry, and the total mix time.
    float mixTime = 0.0f;
    float mixDuration = 0.0f;
    MixBlend mixBlend = MixBlend::Replace;

    TrackEntry* next() const { return next_; }
    TrackEntry* mixingFrom() const { return mixingFrom_; }
    TrackEntry* mixingTo() const { return mixingTo_; }

    // Animation time at the current track time (wrapped for looping entries).
    float animationTime() const;
private:
    friend class AnimationState;
    enum class Mode : std::uint8_t { Subsequent, First, HoldSubsequent, HoldFirst, HoldMix };

    const Animation* animation_ = nullptr;
    int trackIndex_ = 0;
    TrackEntry* next_ = nullptr;
    TrackEntry* mixingFrom_ = nullptr;
    TrackEntry* mixingTo_ = nullptr;
    float nextAnimationLast = -1.0f;
    float nextTrackLast = -1.0f;
    float interruptAlpha = 1.0f;
    float totalAlpha = 0.0f;
    std::vector<Mode> timelineMode;
    std::vector<TrackEntry*> timelineHoldMix;
    std::vector<float> timelinesRotation;
};

} // namespace zrspine
