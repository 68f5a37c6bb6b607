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

    // The entry queued after this one, the one this entry is mixing out, and the one mixing this entry out.
    TrackEntry* next() const { return queued_; }
    TrackEntry* mixingFrom() const { return outgoing_; }
    TrackEntry* mixingTo() const { return incoming_; }

    // Animation time at the current track time (wrapped for looping entries).
    float animationTime() const;
private:
    friend class AnimationState;

    // How much of one of its timelines an entry applies while it is mixed out by a newer one.
    enum class Weighting : std::uint8_t {
        Fade,          // fades with the mix, over the pose below it
        FadeFromSetup, // fades with the mix, from the set-up pose: no older entry keys the property
        Hold,          // stays at full weight, over the pose below it (the newer entry holds the previous)
        HoldFromSetup, // stays at full weight from the set-up pose: the newer entries key the property too
        HoldThenFade,  // as HoldFromSetup until a later entry that does not key the property mixes in
    };
    // Where a rotation mix stood in the last apply, so that it keeps turning the same way.
    struct Turn {
        float total = 0.0f;
        float lastStep = 0.0f;
    };

    const Animation* animation_ = nullptr;
    int trackIndex_ = 0;
    TrackEntry* queued_ = nullptr;
    TrackEntry* outgoing_ = nullptr;
    TrackEntry* incoming_ = nullptr;
    // animationLast and trackLast for the next update, recorded when the entry is applied.
    float pendingAnimationLast_ = -1.0f;
    float pendingTrackLast_ = -1.0f;
    // How far the entry this one replaced had mixed in: the part of it that has to be mixed out.
    float outgoingShare_ = 1.0f;
    // Sum of the weights of the entry's timelines in its last apply while mixing out.
    float appliedWeight_ = 0.0f;
    std::vector<Weighting> weighting_;
    std::vector<const TrackEntry*> fadesWith_; // the later entry of HoldThenFade
    std::vector<Turn> turns_;                  // empty until the first apply of a mix
};

} // namespace zrspine
