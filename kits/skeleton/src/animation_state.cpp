#include "zrspine/animation_state.h"

#include "zrspine/animation.h"
#include "zrspine/animation_state_data.h"
#include "zrspine/attachment_timeline.h"
#include "zrspine/event.h"
#include "zrspine/rotate_timeline.h"
#include "zrspine/skeleton.h"
#include "zrspine/skeleton_data.h"

#include "math_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// A track plays its current entry. When another entry replaces it, the old one is not dropped at once: it
// stays below the new one and is mixed out over the new entry's mix duration, and a further replacement
// during that mix stacks a third entry on top. Such a chain is linked both ways (outgoing_ points down to the
// older entry, incoming_ up to the newer one) and is always worked through from its oldest entry upwards, so
// that each entry mixes over the pose the older ones left.

namespace zrspine {

namespace {

// Slot::attachmentMark relative to the apply round: keyed in this round only by entries mixing out (the slot
// goes back to its set-up attachment when the round ends), or keyed by an entry that still shows its keys.
constexpr int kMixedOutOnly = 1;
constexpr int kKeyed = 2;

TimelineType typeOf(const Timeline& timeline) { return static_cast<TimelineType>(timeline.propertyId() >> 48); }

void showAttachment(Skeleton& skeleton, Slot& slot, const std::string& name)
{
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot.data().index, name));
}

TrackEntry* oldestOf(TrackEntry* entry)
{
    while (entry->mixingFrom())
        entry = entry->mixingFrom();
    return entry;
}

} // namespace

AnimationState::AnimationState(const AnimationStateData& data) : data_(data) {}

AnimationState::~AnimationState()
{
    for (TrackEntry* current : tracks_) {
        if (!current)
            continue;
        for (TrackEntry* queued = current->queued_; queued;) {
            TrackEntry* after = queued->queued_;
            delete queued;
            queued = after;
        }
        for (TrackEntry* entry = current; entry;) {
            TrackEntry* older = entry->outgoing_;
            delete entry;
            entry = older;
        }
    }
}

// --- time

void AnimationState::update(float delta)
{
    delta *= timeScale;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        if (tracks_[i])
            advanceTrack(i, delta);
    }
    deliver();
}

void AnimationState::advanceTrack(std::size_t trackIndex, float delta)
{
    TrackEntry* current = tracks_[trackIndex];
    current->animationLast = current->pendingAnimationLast_;
    current->trackLast = current->pendingTrackLast_;

    float ownDelta = delta * current->timeScale;
    if (current->delay > 0.0f) {
        current->delay -= ownDelta;
        if (current->delay > 0.0f)
            return;
        // Only the part of the step after the delay ran out is played.
        ownDelta = -current->delay;
        current->delay = 0.0f;
    }

    if (TrackEntry* queued = current->queued_) {
        // Track time of the current entry by which the queued one is overdue; it starts once that is reached.
        const float overdue = current->trackLast - queued->delay;
        if (overdue >= 0.0f) {
            queued->delay = 0.0f;
            if (current->timeScale != 0.0f)
                queued->trackTime += (overdue / current->timeScale + delta) * queued->timeScale;
            current->trackTime += ownDelta;
            current->queued_ = nullptr;
            makeCurrent(static_cast<int>(trackIndex), queued, true);
            // The mixes below the new entry move on by this step as well.
            for (TrackEntry* entry = queued; entry->outgoing_; entry = entry->outgoing_)
                entry->mixTime += delta;
            return;
        }
    } else if (!current->outgoing_ && current->trackLast >= current->trackEnd) {
        tracks_[trackIndex] = nullptr;
        report(EventType::End, current);
        dropQueued(current);
        return;
    }

    if (current->outgoing_ && advanceMixes(*current, delta)) {
        // Every mix below is complete: what is left of the chain (the advance may have ended all of it) ends.
        TrackEntry* older = current->outgoing_;
        current->outgoing_ = nullptr;
        if (older)
            older->incoming_ = nullptr;
        for (; older; older = older->outgoing_)
            report(EventType::End, older);
    }
    current->trackTime += ownDelta;
}

bool AnimationState::advanceMixes(TrackEntry& newest, float delta)
{
    bool allMixed = true;
    // Pairs of (older, newer) from the bottom of the chain up.
    for (TrackEntry* older = oldestOf(&newest); older != &newest;) {
        TrackEntry* newer = older->incoming_;
        older->animationLast = older->pendingAnimationLast_;
        older->trackLast = older->pendingTrackLast_;
        const bool mixedIn = newer->mixTime > 0.0f && newer->mixTime >= newer->mixDuration;
        if (!mixedIn) {
            older->trackTime += delta * older->timeScale;
            newer->mixTime += delta;
            allMixed = false;
        } else if (older->appliedWeight_ == 0.0f || newer->mixDuration == 0.0f) {
            // The older entry no longer shows (or the mix was instant): it leaves the middle of the chain.
            TrackEntry* below = older->outgoing_;
            newer->outgoing_ = below;
            if (below)
                below->incoming_ = newer;
            newer->outgoingShare_ = older->outgoingShare_;
            older->outgoing_ = nullptr;
            report(EventType::End, older);
        }
        older = newer;
    }
    return allMixed;
}

// --- posing

bool AnimationState::apply(Skeleton& skeleton)
{
    if (weightsStale_)
        planWeights();
    bool applied = false;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i];
        if (!current || current->delay > 0.0f)
            continue;
        // The lowest track poses over the set-up pose where nothing keys a property.
        applyCurrent(*current, skeleton, i == 0 ? MixBlend::First : current->mixBlend, i == 0);
        applied = true;
    }
    restoreUnkeyedAttachments(skeleton);
    deliver();
    return applied;
}

void AnimationState::applyCurrent(TrackEntry& entry, Skeleton& skeleton, MixBlend blend, bool lowestTrack)
{
    float weight = entry.alpha;
    if (entry.outgoing_)
        weight *= applyMixes(entry, skeleton, blend);
    else if (entry.trackTime >= entry.trackEnd && !entry.queued_)
        weight = 0.0f; // ended, with nothing to follow

    const float last = entry.animationLast;
    const float time = entry.animationTime();
    const auto& timelines = entry.animation_->timelines();
    // At full weight on the lowest track (or when adding) every timeline simply sets its value.
    const bool direct = (lowestTrack && weight == 1.0f) || blend == MixBlend::Add;
    const bool firstApply = !direct && entry.turns_.empty();
    if (firstApply)
        entry.turns_.assign(timelines.size(), {});
    for (std::size_t i = 0; i < timelines.size(); ++i) {
        const Timeline& timeline = *timelines[i];
        const TimelineType type = typeOf(timeline);
        if (type == TimelineType::Attachment) {
            applyAttachment(static_cast<const AttachmentTimeline&>(timeline), skeleton, time, blend, true);
        } else if (direct) {
            timeline.apply(skeleton, last, time, &firedKeys_, weight, blend, MixDirection::In);
        } else {
            const MixBlend timelineBlend = entry.weighting_[i] == TrackEntry::Weighting::Fade ? blend : MixBlend::Setup;
            if (type == TimelineType::Rotate)
                applyRotation(static_cast<const RotateTimeline&>(timeline), skeleton, time, weight, timelineBlend,
                              entry.turns_[i], firstApply);
            else
                timeline.apply(skeleton, last, time, &firedKeys_, weight, timelineBlend, MixDirection::In);
        }
    }
    reportKeys(entry, time);
    firedKeys_.clear();
    entry.pendingAnimationLast_ = time;
    entry.pendingTrackLast_ = entry.trackTime;
}

float AnimationState::applyMixes(TrackEntry& newest, Skeleton& skeleton, MixBlend blend)
{
    float newestMix = 1.0f;
    for (TrackEntry* older = oldestOf(&newest); older != &newest;) {
        TrackEntry* newer = older->incoming_;
        newestMix = applyMixingOut(*newer, *older, skeleton, blend);
        older = newer;
    }
    return newestMix;
}

float AnimationState::applyMixingOut(const TrackEntry& to, TrackEntry& from, Skeleton& skeleton, MixBlend blend)
{
    float mix = 1.0f;
    if (to.mixDuration == 0.0f) {
        if (blend == MixBlend::First)
            blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to.mixTime / to.mixDuration);
        if (blend != MixBlend::First)
            blend = from.mixBlend;
    }
    // Below its thresholds the entry mixing out still fires its events, shows its attachments and orders.
    std::vector<const Event*>* keys = mix < from.eventThreshold ? &firedKeys_ : nullptr;
    const bool keyedAttachments = mix < from.attachmentThreshold;
    const bool ordering = mix < from.drawOrderThreshold;

    const float fullWeight = from.alpha * to.outgoingShare_;
    const float fadingWeight = fullWeight * (1.0f - mix);
    const float last = from.animationLast;
    const float time = from.animationTime();
    const auto& timelines = from.animation_->timelines();

    if (blend == MixBlend::Add) {
        for (const auto& timeline : timelines)
            timeline->apply(skeleton, last, time, keys, fadingWeight, blend, MixDirection::Out);
    } else {
        const bool firstApply = from.turns_.empty();
        if (firstApply)
            from.turns_.assign(timelines.size(), {});
        from.appliedWeight_ = 0.0f;
        for (std::size_t i = 0; i < timelines.size(); ++i) {
            const Timeline& timeline = *timelines[i];
            const TimelineType type = typeOf(timeline);
            const TrackEntry::Weighting weighting = from.weighting_[i];
            using W = TrackEntry::Weighting;
            if (weighting == W::Fade && type == TimelineType::DrawOrder && !ordering)
                continue;
            const bool fromSetup = weighting != W::Fade && weighting != W::Hold;
            const MixBlend timelineBlend = fromSetup ? MixBlend::Setup : blend;
            float weight = weighting == W::Fade || weighting == W::FadeFromSetup ? fadingWeight : fullWeight;
            if (weighting == W::HoldThenFade) {
                const TrackEntry& later = *from.fadesWith_[i];
                weight *= std::max(0.0f, 1.0f - later.mixTime / later.mixDuration);
            }
            // Held timelines count as well: an entry that still holds a property must not end before the
            // newest mix does, or that property would jump.
            from.appliedWeight_ += weight;

            switch (type) {
            case TimelineType::Rotate:
                applyRotation(static_cast<const RotateTimeline&>(timeline), skeleton, time, weight, timelineBlend,
                              from.turns_[i], firstApply);
                break;
            case TimelineType::Attachment:
                applyAttachment(static_cast<const AttachmentTimeline&>(timeline), skeleton, time, timelineBlend,
                                keyedAttachments);
                break;
            default: {
                // A draw order that is still shown is set, not faded.
                const bool setsOrder = ordering && type == TimelineType::DrawOrder && timelineBlend == MixBlend::Setup;
                timeline.apply(skeleton, last, time, keys, weight, timelineBlend,
                               setsOrder ? MixDirection::In : MixDirection::Out);
                break;
            }
            }
        }
    }

    if (to.mixDuration > 0.0f)
        reportKeys(from, time);
    firedKeys_.clear();
    from.pendingAnimationLast_ = time;
    from.pendingTrackLast_ = from.trackTime;
    return mix;
}

void AnimationState::applyAttachment(const AttachmentTimeline& timeline, Skeleton& skeleton, float time,
                                     MixBlend blend, bool keyed)
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(timeline.slotIndex())];
    if (!slot.bone().active)
        return;
    const std::string* name = timeline.nameAt(time);
    if (!name && (blend == MixBlend::Setup || blend == MixBlend::First))
        name = &slot.data().attachmentName; // before the first key
    if (name) {
        showAttachment(skeleton, slot, *name);
        if (keyed)
            slot.attachmentMark = attachmentRound_ + kKeyed;
    }
    if (slot.attachmentMark <= attachmentRound_)
        slot.attachmentMark = attachmentRound_ + kMixedOutOnly;
}

void AnimationState::restoreUnkeyedAttachments(Skeleton& skeleton)
{
    const int mixedOutOnly = attachmentRound_ + kMixedOutOnly;
    for (const auto& slot : skeleton.slots()) {
        if (slot->attachmentMark == mixedOutOnly)
            showAttachment(skeleton, *slot, slot->data().attachmentName);
    }
    attachmentRound_ += 2;
}

void AnimationState::applyRotation(const RotateTimeline& timeline, Skeleton& skeleton, float time, float weight,
                                   MixBlend blend, TrackEntry::Turn& turn, bool firstApply)
{
    using detail::signum;
    using detail::wrapDegrees;
    if (firstApply)
        turn.total = 0.0f;
    if (weight == 1.0f) {
        timeline.apply(skeleton, 0.0f, time, nullptr, 1.0f, blend, MixDirection::In);
        return;
    }
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(timeline.boneIndex())];
    if (!bone.active)
        return;
    const float setup = bone.data().rotation;
    float start, target;
    if (time >= timeline.times()[0]) {
        start = blend == MixBlend::Setup ? setup : bone.rotation;
        target = setup + timeline.rotationAt(time);
        // Between keys the target is taken within half a turn, as the format's runtimes take it: the float
        // bits it loses decide which near ties become exact ones (and so keep the total). At or after the
        // last key they keep the key's whole angle.
        if (time < timeline.times().back())
            target = wrapDegrees(target);
    } else if (blend == MixBlend::Setup) {
        bone.rotation = setup;
        return;
    } else if (blend == MixBlend::First) {
        start = bone.rotation;
        target = setup;
    } else {
        return; // before the first key nothing else moves the bone
    }

    // The first apply takes the short way round; later ones keep turning the way the mix started, also once
    // the difference passes 180 degrees, unless it swung back through zero.
    const float step = wrapDegrees(target - start);
    if (step != 0.0f) {
        float before = firstApply ? 0.0f : turn.total;
        const float lastStep = firstApply ? step : turn.lastStep;
        const bool positive = step > 0.0f;
        bool keepPositive = before >= 0.0f;
        if (signum(lastStep) != signum(step) && std::abs(lastStep) <= 90.0f) {
            if (std::abs(before) > 180.0f)
                before += 360.0f * signum(before);
            keepPositive = positive;
        }
        float total = step + before - std::fmod(before, 360.0f);
        if (keepPositive != positive)
            total += 360.0f * signum(before);
        turn.total = total;
    }
    turn.lastStep = step;
    bone.rotation = wrapDegrees(start + turn.total * weight);
}

void AnimationState::reportKeys(TrackEntry& entry, float animationTime)
{
    const float start = entry.animationStart;
    const float end = entry.animationEnd;
    const float duration = end - start;
    const float lastInLoop = duration != 0.0f ? std::fmod(entry.trackLast, duration) : 0.0f;

    // Keys are in time order; those before the wrap of a loop belong before the completion.
    auto firstAfterWrap = firedKeys_.begin();
    for (; firstAfterWrap != firedKeys_.end() && (*firstAfterWrap)->time >= lastInLoop; ++firstAfterWrap) {
        if ((*firstAfterWrap)->time <= end)
            report(EventType::Event, &entry, *firstAfterWrap);
    }

    const bool completed = entry.loop
                               ? duration == 0.0f || lastInLoop > std::fmod(entry.trackTime, duration)
                               : animationTime >= end && entry.animationLast < end;
    if (completed)
        report(EventType::Complete, &entry);

    for (auto key = firstAfterWrap; key != firedKeys_.end(); ++key) {
        if ((*key)->time >= start)
            report(EventType::Event, &entry, *key);
    }
}

// --- requests

void AnimationState::clearTracks()
{
    const bool wasDelivering = delivering_;
    delivering_ = true; // reported together below
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        clearTrack(static_cast<int>(i));
    tracks_.clear();
    delivering_ = wasDelivering;
    deliver();
}

void AnimationState::clearTrack(int trackIndex)
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size())
        return;
    TrackEntry* current = tracks_[static_cast<std::size_t>(trackIndex)];
    if (!current)
        return;
    report(EventType::End, current);
    dropQueued(current);
    TrackEntry* entry = current;
    while (TrackEntry* older = entry->outgoing_) {
        report(EventType::End, older);
        entry->outgoing_ = nullptr;
        entry->incoming_ = nullptr;
        entry = older;
    }
    tracks_[static_cast<std::size_t>(trackIndex)] = nullptr;
    deliver();
}

TrackEntry* AnimationState::setAnimation(int trackIndex, std::string_view animationName, bool loop)
{
    const Animation* animation = data_.skeletonData().findAnimation(animationName);
    return animation ? setAnimation(trackIndex, *animation, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation& animation, bool loop)
{
    if (trackIndex < 0)
        return nullptr;
    bool interrupt = true;
    TrackEntry* previous = track(trackIndex);
    if (previous && previous->pendingTrackLast_ == -1.0f) {
        // Never applied, so never seen: it is dropped instead of mixed out, and the new entry mixes from the
        // one below it.
        TrackEntry* below = previous->outgoing_;
        track(trackIndex) = below;
        report(EventType::Interrupt, previous);
        report(EventType::End, previous);
        dropQueued(previous);
        previous->outgoing_ = nullptr;
        if (below)
            below->incoming_ = nullptr;
        previous = below;
        interrupt = false;
    } else if (previous) {
        dropQueued(previous);
    }
    TrackEntry* entry = makeEntry(trackIndex, animation, loop, previous);
    makeCurrent(trackIndex, entry, interrupt);
    return deliverKeeping(entry);
}

TrackEntry* AnimationState::addAnimation(int trackIndex, std::string_view animationName, bool loop, float delay)
{
    const Animation* animation = data_.skeletonData().findAnimation(animationName);
    return animation ? addAnimation(trackIndex, *animation, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation& animation, bool loop, float delay)
{
    if (trackIndex < 0)
        return nullptr;
    TrackEntry* last = track(trackIndex);
    while (last && last->queued_)
        last = last->queued_;
    TrackEntry* entry = makeEntry(trackIndex, animation, loop, last);
    if (!last) {
        // Set before the start is reported: a listener may replace the entry at once.
        entry->delay = delay;
        makeCurrent(trackIndex, entry, true);
        return deliverKeeping(entry);
    }
    last->queued_ = entry;
    if (delay <= 0.0f) {
        // Counted from the start of the last entry: its end (the end of its current loop), less the mix.
        const float duration = last->animationEnd - last->animationStart;
        if (duration == 0.0f) {
            delay = last->trackTime;
        } else {
            delay += last->loop ? duration * (1.0f + std::floor(last->trackTime / duration))
                                : std::max(duration, last->trackTime);
            delay -= data_.getMix(*last->animation_, animation);
        }
    }
    entry->delay = delay;
    return entry;
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size())
        return nullptr;
    return tracks_[static_cast<std::size_t>(trackIndex)];
}

TrackEntry*& AnimationState::track(int trackIndex)
{
    const auto index = static_cast<std::size_t>(trackIndex);
    if (index >= tracks_.size())
        tracks_.resize(index + 1, nullptr);
    return tracks_[index];
}

TrackEntry* AnimationState::makeEntry(int trackIndex, const Animation& animation, bool loop,
                                      const TrackEntry* before)
{
    auto* entry = new TrackEntry();
    entry->trackIndex_ = trackIndex;
    entry->animation_ = &animation;
    entry->loop = loop;
    entry->animationEnd = animation.duration();
    entry->trackEnd = std::numeric_limits<float>::max();
    entry->mixDuration = before ? data_.getMix(*before->animation_, animation) : 0.0f;
    return entry;
}

void AnimationState::makeCurrent(int trackIndex, TrackEntry* entry, bool interrupt)
{
    TrackEntry*& slot = track(trackIndex);
    TrackEntry* previous = slot;
    slot = entry;
    if (previous) {
        if (interrupt)
            report(EventType::Interrupt, previous);
        entry->outgoing_ = previous;
        previous->incoming_ = entry;
        entry->mixTime = 0.0f;
        // A previous entry still mixing in is only part of the pose: only that part is mixed out again.
        if (previous->outgoing_ && previous->mixDuration > 0.0f)
            entry->outgoingShare_ *= std::min(1.0f, previous->mixTime / previous->mixDuration);
        previous->turns_.clear();
    }
    report(EventType::Start, entry);
}

void AnimationState::dropQueued(TrackEntry* entry)
{
    for (TrackEntry* queued = entry->queued_; queued; queued = queued->queued_)
        report(EventType::Dispose, queued);
    entry->queued_ = nullptr;
}

TrackEntry* AnimationState::deliverKeeping(TrackEntry* entry)
{
    if (delivering_)
        return entry; // told later by the delivery under way
    kept_ = entry;
    deliver();
    return std::exchange(kept_, nullptr);
}

// --- weighting of entries mixing out

void AnimationState::planWeights()
{
    weightsStale_ = false;
    // Properties keyed by older entries of the same track or by lower tracks.
    std::unordered_set<std::uint64_t> keyedBelow;
    for (TrackEntry* current : tracks_) {
        if (!current)
            continue;
        for (TrackEntry* entry = oldestOf(current); entry; entry = entry->incoming_) {
            if (!entry->incoming_ || entry->mixBlend != MixBlend::Add)
                planEntry(*entry, keyedBelow);
            else // keys nothing for the entries above; mixed out on the lowest track (not added), it fades
                entry->weighting_.assign(entry->animation_->timelines().size(), TrackEntry::Weighting::Fade);
        }
    }
}

void AnimationState::planEntry(TrackEntry& entry, std::unordered_set<std::uint64_t>& keyedBelow)
{
    using W = TrackEntry::Weighting;
    const TrackEntry* newer = entry.incoming_;
    const auto& timelines = entry.animation_->timelines();
    entry.weighting_.assign(timelines.size(), W::Fade);
    entry.fadesWith_.assign(timelines.size(), nullptr);
    for (std::size_t i = 0; i < timelines.size(); ++i) {
        const std::uint64_t property = timelines[i]->propertyId();
        const bool firstToKey = keyedBelow.insert(property).second;
        if (newer && newer->holdPrevious) {
            entry.weighting_[i] = firstToKey ? W::HoldFromSetup : W::Hold;
            continue;
        }
        if (!firstToKey)
            continue; // fades over the older entry's pose
        const TimelineType type = typeOf(*timelines[i]);
        const bool discrete =
            type == TimelineType::Attachment || type == TimelineType::DrawOrder || type == TimelineType::Event;
        if (!newer || discrete || !newer->animation_->hasTimeline(property)) {
            entry.weighting_[i] = W::FadeFromSetup;
            continue;
        }
        // The newer entry keys it too, so this one holds it at full weight beneath. Should a still newer entry
        // not key it, the hold fades out as that one mixes in.
        entry.weighting_[i] = W::HoldFromSetup;
        for (const TrackEntry* later = newer->incoming_; later; later = later->incoming_) {
            if (later->animation_->hasTimeline(property))
                continue;
            if (later->mixDuration > 0.0f) {
                entry.weighting_[i] = W::HoldThenFade;
                entry.fadesWith_[i] = later;
            }
            break;
        }
    }
}

// --- reports

void AnimationState::report(EventType type, TrackEntry* entry, const Event* event)
{
    reports_.push_back({type, entry, event});
    if (type == EventType::Start || type == EventType::End)
        weightsStale_ = true;
}

void AnimationState::deliver()
{
    if (delivering_)
        return;
    delivering_ = true;
    const auto tell = [this](EventType type, TrackEntry* entry, const Event* event) {
        if (!listener)
            return;
        // A copy: the listener may replace itself.
        const AnimationStateListener heard = listener;
        heard(*this, type, entry, event);
    };
    // Listeners may set animations and so add reports; those are delivered in this same pass, by index
    // because the list grows.
    for (std::size_t i = 0; i < reports_.size(); ++i) {
        const Report current = reports_[i];
        if (current.type == EventType::End || current.type == EventType::Dispose) {
            if (current.type == EventType::End)
                tell(EventType::End, current.entry, nullptr);
            tell(EventType::Dispose, current.entry, nullptr);
            if (current.entry == kept_)
                kept_ = nullptr;
            delete current.entry;
        } else {
            tell(current.type, current.entry, current.event);
        }
    }
    reports_.clear();
    delivering_ = false;
}

} // namespace zrspine
