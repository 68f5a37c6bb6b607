#pragma once

#include "zrspine/track_entry.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zrspine {

class AnimationStateData;
class Skeleton;

// Plays animations on numbered tracks, mixing from one to the next, and reports what happens to the
// entries. Higher tracks are applied over lower ones.
class AnimationState {
public:
    // The data must outlive the state.
    explicit AnimationState(const AnimationStateData& data);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;
    // Frees every entry without reporting.
    ~AnimationState();

    const AnimationStateData& data() const { return data_; }

    // Multiplies every track's time step.
    float timeScale = 1.0f;
    // Hears every report about every entry.
    AnimationStateListener listener;
    void* userData = nullptr;

    // Advances every track by delta seconds: delays count down, queued entries start, mixes progress and
    // finished entries end.
    void update(float delta);
    // Poses the skeleton from every track. False when no track had anything to apply.
    bool apply(Skeleton& skeleton);

    // Plays the animation on the track at once, mixing from the current entry; anything queued is dropped.
    TrackEntry* setAnimation(int trackIndex, const Animation& animation, bool loop);
    // Null (nothing changes) when the skeleton data has no animation of that name.
    TrackEntry* setAnimation(int trackIndex, std::string_view animationName, bool loop);
    // Queues the animation after the last entry of the track. A delay of 0 or less starts it when the last
    // entry's animation ends (for a looping one, its current loop), less the mix duration.
    TrackEntry* addAnimation(int trackIndex, const Animation& animation, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);

    // Ends every entry of every track.
    void clearTracks();
    void clearTrack(int trackIndex);

    // The entry playing on the track, or null.
    TrackEntry* getCurrent(int trackIndex) const;
    const std::vector<TrackEntry*>& tracks() const { return tracks_; }

private:
    struct QueuedEvent {
        EventType type;
        TrackEntry* entry;
        const Event* event;
    };

    TrackEntry* expandToIndex(int trackIndex);
    TrackEntry* newEntry(int trackIndex, const Animation& animation, bool loop, TrackEntry* last);
    void setCurrent(int trackIndex, TrackEntry* current, bool interrupt);
    void disposeNext(TrackEntry* entry);
    bool updateMixingFrom(TrackEntry* to, float delta);
    float applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend);
    void applyAttachmentTimeline(const class AttachmentTimeline& timeline, Skeleton& skeleton, float time,
                                 MixBlend blend, bool attachments);
    static void applyRotateTimeline(const class RotateTimeline& timeline, Skeleton& skeleton, float time, float alpha,
                                    MixBlend blend, std::vector<float>& timelinesRotation, std::size_t i,
                                    bool firstFrame);
    void queueEvents(TrackEntry* entry, float animationTime);
    void animationsChanged();
    void computeHold(TrackEntry* entry);

    void queue(EventType type, TrackEntry* entry, const Event* event = nullptr);
    void drain();

    const AnimationStateData& data_;
    std::vector<TrackEntry*> tracks_;
    std::vector<const Event*> events_;
    std::vector<QueuedEvent> queue_;
    bool drainDisabled_ = false;
    bool animationsChanged_ = false;
    std::unordered_set<std::uint64_t> propertyIds_;
    int unkeyedState_ = 0;
};

} // namespace zrspine
