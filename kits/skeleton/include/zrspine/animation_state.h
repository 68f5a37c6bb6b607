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
    // The new entry, or null when a listener told of its start already replaced and disposed of it.
    TrackEntry* setAnimation(int trackIndex, const Animation& animation, bool loop);
    // Null (nothing changes) when the skeleton data has no animation of that name.
    TrackEntry* setAnimation(int trackIndex, std::string_view animationName, bool loop);
    // Queues the animation after the last entry of the track. A delay of 0 or less starts it when the last
    // entry's animation ends (for a looping one, its current loop), less the mix duration. On an empty track
    // it starts at once, and the result is null as for setAnimation when a listener disposed of it.
    TrackEntry* addAnimation(int trackIndex, const Animation& animation, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);

    // Ends every entry of every track.
    void clearTracks();
    void clearTrack(int trackIndex);

    // The entry playing on the track, or null.
    TrackEntry* getCurrent(int trackIndex) const;
    const std::vector<TrackEntry*>& tracks() const { return tracks_; }

private:
    struct Report {
        EventType type;
        TrackEntry* entry;
        const Event* event;
    };

    // The track's slot for its current entry; the list grows to hold it.
    TrackEntry*& track(int trackIndex);
    TrackEntry* makeEntry(int trackIndex, const Animation& animation, bool loop, const TrackEntry* before);
    void makeCurrent(int trackIndex, TrackEntry* entry, bool interrupt);
    void dropQueued(TrackEntry* entry);

    void advanceTrack(std::size_t trackIndex, float delta);
    bool advanceMixes(TrackEntry& newest, float delta);

    void applyCurrent(TrackEntry& entry, Skeleton& skeleton, MixBlend blend, bool lowestTrack);
    float applyMixes(TrackEntry& newest, Skeleton& skeleton, MixBlend blend);
    float applyMixingOut(const TrackEntry& to, TrackEntry& from, Skeleton& skeleton, MixBlend blend);
    void applyAttachment(const class AttachmentTimeline& timeline, Skeleton& skeleton, float time, MixBlend blend,
                         bool keyed);
    static void applyRotation(const class RotateTimeline& timeline, Skeleton& skeleton, float time, float weight,
                              MixBlend blend, TrackEntry::Turn& turn, bool firstApply);
    void restoreUnkeyedAttachments(Skeleton& skeleton);
    void reportKeys(TrackEntry& entry, float animationTime);

    void planWeights();
    static void planEntry(TrackEntry& entry, std::unordered_set<std::uint64_t>& keyedBelow);

    void report(EventType type, TrackEntry* entry, const Event* event = nullptr);
    void deliver();
    // Delivers the reports; the entry, or null when it was disposed of meanwhile.
    TrackEntry* deliverKeeping(TrackEntry* entry);

    const AnimationStateData& data_;
    std::vector<TrackEntry*> tracks_;
    std::vector<const Event*> firedKeys_; // event keys passed in the timeline being applied
    std::vector<Report> reports_;
    bool delivering_ = false;
    TrackEntry* kept_ = nullptr;          // the entry deliverKeeping watches
    bool weightsStale_ = false;           // entries started or ended since the weighting was planned
    int attachmentRound_ = 0;             // advances by two every apply; see Slot::attachmentMark
};

} // namespace zrspine
