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

namespace zrspine {

namespace {

// Slot attachment bookkeeping per apply: keyed to the set-up attachment, or keyed by a current entry.
constexpr int kSetup = 1;
constexpr int kCurrent = 2;

TimelineType typeOf(const Timeline& timeline) { return static_cast<TimelineType>(timeline.propertyId() >> 48); }

void showAttachment(Skeleton& skeleton, Slot& slot, const std::string& name)
{
    slot.setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slot.data().index, name));
}

} // namespace

AnimationState::AnimationState(const AnimationStateData& data) : data_(data) {}

AnimationState::~AnimationState()
{
    for (TrackEntry* entry : tracks_) {
        if (!entry)
            continue;
        for (TrackEntry* next = entry->next_; next;) {
            TrackEntry* following = next->next_;
            delete next;
            next = following;
        }
        while (entry) {
            TrackEntry* from = entry->mixingFrom_;
            delete entry;
            entry = from;
        }
    }
}

void AnimationState::update(float delta)
{
    delta *= timeScale;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i];
        if (!current)
            continue;
        current->animationLast = current->nextAnimationLast;
        current->trackLast = current->nextTrackLast;

        float currentDelta = delta * current->timeScale;
        if (current->delay > 0.0f) {
            current->delay -= currentDelta;
            if (current->delay > 0.0f)
                continue;
            currentDelta = -current->delay;
            current->delay = 0.0f;
        }

        if (TrackEntry* next = current->next_) {
            // The queued entry starts once the current one has played past its delay.
            const float nextTime = current->trackLast - next->delay;
            if (nextTime >= 0.0f) {
                next->delay = 0.0f;
                next->trackTime += current->timeScale == 0.0f
                                       ? 0.0f
                                       : (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                current->next_ = nullptr;
                setCurrent(static_cast<int>(i), next, true);
                for (; next->mixingFrom_; next = next->mixingFrom_)
                    next->mixTime += delta;
                continue;
            }
        } else if (current->trackLast >= current->trackEnd && !current->mixingFrom_) {
            tracks_[i] = nullptr;
            queue(EventType::End, current);
            disposeNext(current);
            continue;
        }

        if (current->mixingFrom_ && updateMixingFrom(current, delta)) {
            // Every entry mixing out has finished.
            TrackEntry* from = current->mixingFrom_;
            current->mixingFrom_ = nullptr;
            if (from)
                from->mixingTo_ = nullptr;
            for (; from; from = from->mixingFrom_)
                queue(EventType::End, from);
        }
        current->trackTime += currentDelta;
    }
    drain();
}

bool AnimationState::updateMixingFrom(TrackEntry* to, float delta)
{
    TrackEntry* from = to->mixingFrom_;
    if (!from)
        return true;
    const bool finished = updateMixingFrom(from, delta);
    from->animationLast = from->nextAnimationLast;
    from->trackLast = from->nextTrackLast;

    // The entry mixing out must have been applied once, and be fully out unless the mix is instant.
    if (to->mixTime > 0.0f && to->mixTime >= to->mixDuration) {
        if (from->totalAlpha == 0.0f || to->mixDuration == 0.0f) {
            to->mixingFrom_ = from->mixingFrom_;
            if (from->mixingFrom_)
                from->mixingFrom_->mixingTo_ = to;
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom_ = nullptr;
            queue(EventType::End, from);
        }
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta;
    return false;
}

bool AnimationState::apply(Skeleton& skeleton)
{
    if (animationsChanged_)
        animationsChanged();
    bool applied = false;
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i];
        if (!current || current->delay > 0.0f)
            continue;
        applied = true;
        const MixBlend blend = i == 0 ? MixBlend::First : current->mixBlend;

        float mix = current->alpha;
        if (current->mixingFrom_)
            mix *= applyMixingFrom(current, skeleton, blend);
        else if (current->trackTime >= current->trackEnd && !current->next_)
            mix = 0.0f;

        const float animationLast = current->animationLast;
        const float animationTime = current->animationTime();
        const auto& timelines = current->animation_->timelines();
        if ((i == 0 && mix == 1.0f) || blend == MixBlend::Add) {
            for (const auto& timeline : timelines) {
                if (typeOf(*timeline) == TimelineType::Attachment)
                    applyAttachmentTimeline(static_cast<const AttachmentTimeline&>(*timeline), skeleton, animationTime,
                                            blend, true);
                else
                    timeline->apply(skeleton, animationLast, animationTime, &events_, mix, blend, MixDirection::In);
            }
        } else {
            const bool firstFrame = current->timelinesRotation.empty();
            if (firstFrame)
                current->timelinesRotation.assign(timelines.size() * 2, 0.0f);
            for (std::size_t ii = 0; ii < timelines.size(); ++ii) {
                const Timeline& timeline = *timelines[ii];
                const MixBlend timelineBlend =
                    current->timelineMode[ii] == TrackEntry::Mode::Subsequent ? blend : MixBlend::Setup;
                switch (typeOf(timeline)) {
                case TimelineType::Rotate:
                    applyRotateTimeline(static_cast<const RotateTimeline&>(timeline), skeleton, animationTime, mix,
                                        timelineBlend, current->timelinesRotation, ii * 2, firstFrame);
                    break;
                case TimelineType::Attachment:
                    applyAttachmentTimeline(static_cast<const AttachmentTimeline&>(timeline), skeleton, animationTime,
                                            blend, true);
                    break;
                default:
                    timeline.apply(skeleton, animationLast, animationTime, &events_, mix, timelineBlend,
                                   MixDirection::In);
                    break;
                }
            }
        }
        queueEvents(current, animationTime);
        events_.clear();
        current->nextAnimationLast = animationTime;
        current->nextTrackLast = current->trackTime;
    }

    // Slots whose attachment was keyed only by entries mixing out go back to the set-up attachment.
    const int setupState = unkeyedState_ + kSetup;
    for (const auto& slot : skeleton.slots()) {
        if (slot->attachmentState == setupState)
            showAttachment(skeleton, *slot, slot->data().attachmentName);
    }
    unkeyedState_ += 2;
    drain();
    return applied;
}

float AnimationState::applyMixingFrom(TrackEntry* to, Skeleton& skeleton, MixBlend blend)
{
    TrackEntry* from = to->mixingFrom_;
    if (from->mixingFrom_)
        applyMixingFrom(from, skeleton, blend);

    float mix;
    if (to->mixDuration == 0.0f) {
        mix = 1.0f;
        if (blend == MixBlend::First)
            blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to->mixTime / to->mixDuration);
        if (blend != MixBlend::First)
            blend = from->mixBlend;
    }

    std::vector<const Event*>* events = mix < from->eventThreshold ? &events_ : nullptr;
    const bool attachments = mix < from->attachmentThreshold;
    const bool drawOrder = mix < from->drawOrderThreshold;
    const float animationLast = from->animationLast;
    const float animationTime = from->animationTime();
    const auto& timelines = from->animation_->timelines();
    const float alphaHold = from->alpha * to->interruptAlpha;
    const float alphaMix = alphaHold * (1.0f - mix);

    if (blend == MixBlend::Add) {
        for (const auto& timeline : timelines)
            timeline->apply(skeleton, animationLast, animationTime, events, alphaMix, blend, MixDirection::Out);
    } else {
        const bool firstFrame = from->timelinesRotation.empty();
        if (firstFrame)
            from->timelinesRotation.assign(timelines.size() * 2, 0.0f);
        from->totalAlpha = 0.0f;
        for (std::size_t i = 0; i < timelines.size(); ++i) {
            const Timeline& timeline = *timelines[i];
            const TimelineType type = typeOf(timeline);
            MixDirection direction = MixDirection::Out;
            MixBlend timelineBlend;
            float alpha;
            switch (from->timelineMode[i]) {
            case TrackEntry::Mode::Subsequent:
                if (!drawOrder && type == TimelineType::DrawOrder)
                    continue;
                timelineBlend = blend;
                alpha = alphaMix;
                break;
            case TrackEntry::Mode::First:
                timelineBlend = MixBlend::Setup;
                alpha = alphaMix;
                break;
            case TrackEntry::Mode::HoldSubsequent:
                timelineBlend = blend;
                alpha = alphaHold;
                break;
            case TrackEntry::Mode::HoldFirst:
                timelineBlend = MixBlend::Setup;
                alpha = alphaHold;
                break;
            case TrackEntry::Mode::HoldMix:
            default: {
                timelineBlend = MixBlend::Setup;
                const TrackEntry* holdMix = from->timelineHoldMix[i];
                alpha = alphaHold * std::max(0.0f, 1.0f - holdMix->mixTime / holdMix->mixDuration);
                break;
            }
            }
            // Every timeline counts, held ones too: the entry stays until the newest mix completes.
            from->totalAlpha += alpha;
            if (type == TimelineType::Rotate) {
                applyRotateTimeline(static_cast<const RotateTimeline&>(timeline), skeleton, animationTime, alpha,
                                    timelineBlend, from->timelinesRotation, i * 2, firstFrame);
            } else if (type == TimelineType::Attachment) {
                applyAttachmentTimeline(static_cast<const AttachmentTimeline&>(timeline), skeleton, animationTime,
                                        timelineBlend, attachments);
            } else {
                if (drawOrder && type == TimelineType::DrawOrder && timelineBlend == MixBlend::Setup)
                    direction = MixDirection::In;
                timeline.apply(skeleton, animationLast, animationTime, events, alpha, timelineBlend, direction);
            }
        }
    }

    if (to->mixDuration > 0.0f)
        queueEvents(from, animationTime);
    events_.clear();
    from->nextAnimationLast = animationTime;
    from->nextTrackLast = from->trackTime;
    return mix;
}

void AnimationState::applyAttachmentTimeline(const AttachmentTimeline& timeline, Skeleton& skeleton, float time,
                                             MixBlend blend, bool attachments)
{
    Slot& slot = *skeleton.slots()[static_cast<std::size_t>(timeline.slotIndex())];
    if (!slot.bone().active)
        return;
    const std::string* name = timeline.nameAt(time);
    if (!name) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            name = &slot.data().attachmentName;
    }
    if (name) {
        showAttachment(skeleton, slot, *name);
        if (attachments)
            slot.attachmentState = unkeyedState_ + kCurrent;
    }
    if (slot.attachmentState <= unkeyedState_)
        slot.attachmentState = unkeyedState_ + kSetup;
}

void AnimationState::applyRotateTimeline(const RotateTimeline& timeline, Skeleton& skeleton, float time, float alpha,
                                         MixBlend blend, std::vector<float>& timelinesRotation, std::size_t i,
                                         bool firstFrame)
{
    using detail::signum;
    using detail::wrapDegrees;
    if (firstFrame)
        timelinesRotation[i] = 0.0f;
    if (alpha == 1.0f) {
        timeline.apply(skeleton, 0.0f, time, nullptr, 1.0f, blend, MixDirection::In);
        return;
    }
    Bone& bone = *skeleton.bones()[static_cast<std::size_t>(timeline.boneIndex())];
    if (!bone.active)
        return;
    const float setup = bone.data().rotation;
    float r1, r2;
    if (time < timeline.times()[0]) {
        if (blend == MixBlend::Setup) {
            bone.rotation = setup;
            return;
        }
        if (blend != MixBlend::First)
            return;
        r1 = bone.rotation;
        r2 = setup;
    } else {
        r1 = blend == MixBlend::Setup ? setup : bone.rotation;
        r2 = setup + timeline.rotationAt(time);
    }

    // Mix along the shortest way on the first frame, then keep that direction even when it crosses 180 degrees.
    float total;
    const float diff = wrapDegrees(r2 - r1);
    if (diff == 0.0f) {
        total = timelinesRotation[i];
    } else {
        float lastTotal, lastDiff;
        if (firstFrame) {
            lastTotal = 0.0f;
            lastDiff = diff;
        } else {
            lastTotal = timelinesRotation[i];
            lastDiff = timelinesRotation[i + 1];
        }
        const bool current = diff > 0.0f;
        bool dir = lastTotal >= 0.0f;
        if (signum(lastDiff) != signum(diff) && std::abs(lastDiff) <= 90.0f) {
            if (std::abs(lastTotal) > 180.0f)
                lastTotal += 360.0f * signum(lastTotal);
            dir = current;
        }
        total = diff + lastTotal - std::fmod(lastTotal, 360.0f);
        if (dir != current)
            total += 360.0f * signum(lastTotal);
        timelinesRotation[i] = total;
    }
    timelinesRotation[i + 1] = diff;
    bone.rotation = wrapDegrees(r1 + total * alpha);
}

void AnimationState::queueEvents(TrackEntry* entry, float animationTime)
{
    const float animationStart = entry->animationStart;
    const float animationEnd = entry->animationEnd;
    const float duration = animationEnd - animationStart;
    const float trackLastWrapped = duration != 0.0f ? std::fmod(entry->trackLast, duration) : 0.0f;

    // Events before the end of a loop come before the completion, the rest after it.
    std::size_t i = 0;
    const std::size_t n = events_.size();
    for (; i < n; ++i) {
        const Event* event = events_[i];
        if (event->time < trackLastWrapped)
            break;
        if (event->time > animationEnd)
            continue;
        queue(EventType::Event, entry, event);
    }

    bool complete;
    if (entry->loop)
        complete = duration == 0.0f || trackLastWrapped > std::fmod(entry->trackTime, duration);
    else
        complete = animationTime >= animationEnd && entry->animationLast < animationEnd;
    if (complete)
        queue(EventType::Complete, entry);

    for (; i < n; ++i) {
        const Event* event = events_[i];
        if (event->time < animationStart)
            continue;
        queue(EventType::Event, entry, event);
    }
}

void AnimationState::clearTracks()
{
    const bool oldDrainDisabled = drainDisabled_;
    drainDisabled_ = true;
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        clearTrack(static_cast<int>(i));
    tracks_.clear();
    drainDisabled_ = oldDrainDisabled;
    drain();
}

void AnimationState::clearTrack(int trackIndex)
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size())
        return;
    TrackEntry* current = tracks_[static_cast<std::size_t>(trackIndex)];
    if (!current)
        return;
    queue(EventType::End, current);
    disposeNext(current);
    TrackEntry* entry = current;
    while (TrackEntry* from = entry->mixingFrom_) {
        queue(EventType::End, from);
        entry->mixingFrom_ = nullptr;
        entry->mixingTo_ = nullptr;
        entry = from;
    }
    tracks_[static_cast<std::size_t>(trackIndex)] = nullptr;
    drain();
}

void AnimationState::setCurrent(int trackIndex, TrackEntry* current, bool interrupt)
{
    TrackEntry* from = expandToIndex(trackIndex);
    tracks_[static_cast<std::size_t>(trackIndex)] = current;
    if (from) {
        if (interrupt)
            queue(EventType::Interrupt, from);
        current->mixingFrom_ = from;
        from->mixingTo_ = current;
        current->mixTime = 0.0f;
        // An entry that was itself still mixing in is mixed out only as far as it had come.
        if (from->mixingFrom_ && from->mixDuration > 0.0f)
            current->interruptAlpha *= std::min(1.0f, from->mixTime / from->mixDuration);
        from->timelinesRotation.clear();
    }
    queue(EventType::Start, current);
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
    TrackEntry* current = expandToIndex(trackIndex);
    if (current) {
        if (current->nextTrackLast == -1.0f) {
            // Never applied: drop it instead of mixing from it.
            tracks_[static_cast<std::size_t>(trackIndex)] = current->mixingFrom_;
            queue(EventType::Interrupt, current);
            queue(EventType::End, current);
            disposeNext(current);
            TrackEntry* from = current->mixingFrom_;
            current->mixingFrom_ = nullptr;
            if (from)
                from->mixingTo_ = nullptr;
            current = from;
            interrupt = false;
        } else {
            disposeNext(current);
        }
    }
    TrackEntry* entry = newEntry(trackIndex, animation, loop, current);
    setCurrent(trackIndex, entry, interrupt);
    drain();
    return entry;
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
    TrackEntry* last = expandToIndex(trackIndex);
    if (last)
        while (last->next_)
            last = last->next_;
    TrackEntry* entry = newEntry(trackIndex, animation, loop, last);
    if (!last) {
        setCurrent(trackIndex, entry, true);
        drain();
    } else {
        last->next_ = entry;
        if (delay <= 0.0f) {
            const float duration = last->animationEnd - last->animationStart;
            if (duration != 0.0f) {
                if (last->loop)
                    delay += duration * (1.0f + std::floor(last->trackTime / duration));
                else
                    delay += std::max(duration, last->trackTime);
                delay -= data_.getMix(*last->animation_, animation);
            } else {
                delay = last->trackTime;
            }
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

TrackEntry* AnimationState::expandToIndex(int trackIndex)
{
    const auto index = static_cast<std::size_t>(trackIndex);
    if (index < tracks_.size())
        return tracks_[index];
    tracks_.resize(index + 1, nullptr);
    return nullptr;
}

TrackEntry* AnimationState::newEntry(int trackIndex, const Animation& animation, bool loop, TrackEntry* last)
{
    auto* entry = new TrackEntry();
    entry->trackIndex_ = trackIndex;
    entry->animation_ = &animation;
    entry->loop = loop;
    entry->animationEnd = animation.duration();
    entry->trackEnd = std::numeric_limits<float>::max();
    entry->mixDuration = last ? data_.getMix(*last->animation_, animation) : 0.0f;
    return entry;
}

void AnimationState::disposeNext(TrackEntry* entry)
{
    for (TrackEntry* next = entry->next_; next; next = next->next_)
        queue(EventType::Dispose, next);
    entry->next_ = nullptr;
}

void AnimationState::animationsChanged()
{
    animationsChanged_ = false;
    propertyIds_.clear();
    for (TrackEntry* entry : tracks_) {
        if (!entry)
            continue;
        while (entry->mixingFrom_)
            entry = entry->mixingFrom_;
        do {
            if (!entry->mixingTo_ || entry->mixBlend != MixBlend::Add)
                computeHold(entry);
            entry = entry->mixingTo_;
        } while (entry);
    }
}

void AnimationState::computeHold(TrackEntry* entry)
{
    // Decides per timeline how an entry mixing out meets the entries mixing in after it.
    const TrackEntry* to = entry->mixingTo_;
    const auto& timelines = entry->animation_->timelines();
    entry->timelineMode.assign(timelines.size(), TrackEntry::Mode::Subsequent);
    entry->timelineHoldMix.assign(timelines.size(), nullptr);

    if (to && to->holdPrevious) {
        for (std::size_t i = 0; i < timelines.size(); ++i)
            entry->timelineMode[i] = propertyIds_.insert(timelines[i]->propertyId()).second
                                         ? TrackEntry::Mode::HoldFirst
                                         : TrackEntry::Mode::HoldSubsequent;
        return;
    }
    for (std::size_t i = 0; i < timelines.size(); ++i) {
        const Timeline& timeline = *timelines[i];
        const std::uint64_t id = timeline.propertyId();
        const TimelineType type = typeOf(timeline);
        if (!propertyIds_.insert(id).second) {
            entry->timelineMode[i] = TrackEntry::Mode::Subsequent;
        } else if (!to || type == TimelineType::Attachment || type == TimelineType::DrawOrder ||
                   type == TimelineType::Event || !to->animation_->hasTimeline(id)) {
            entry->timelineMode[i] = TrackEntry::Mode::First;
        } else {
            entry->timelineMode[i] = TrackEntry::Mode::HoldFirst;
            for (TrackEntry* next = to->mixingTo_; next; next = next->mixingTo_) {
                if (next->animation_->hasTimeline(id))
                    continue;
                if (next->mixDuration > 0.0f) {
                    entry->timelineMode[i] = TrackEntry::Mode::HoldMix;
                    entry->timelineHoldMix[i] = next;
                }
                break;
            }
        }
    }
}

void AnimationState::queue(EventType type, TrackEntry* entry, const Event* event)
{
    queue_.push_back({type, entry, event});
    if (type == EventType::Start || type == EventType::End)
        animationsChanged_ = true;
}

void AnimationState::drain()
{
    if (drainDisabled_)
        return;
    drainDisabled_ = true;
    // Listeners may queue more reports (by setting animations); they are delivered in this same pass.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        const QueuedEvent report = queue_[i];
        auto notify = [&](EventType type) {
            if (listener) {
                // A copy, so a listener may replace itself.
                const AnimationStateListener stateListener = listener;
                stateListener(*this, type, report.entry, report.event);
            }
        };
        switch (report.type) {
        case EventType::End:
            notify(EventType::End);
            [[fallthrough]];
        case EventType::Dispose:
            notify(EventType::Dispose);
            delete report.entry;
            break;
        default:
            notify(report.type);
            break;
        }
    }
    queue_.clear();
    drainDisabled_ = false;
}

} // namespace zrspine
