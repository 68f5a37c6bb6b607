#include "fuzz_targets.h"

#include "test_loader.h"

#include <zrspine/animation.h>
#include <zrspine/animation_state.h>
#include <zrspine/animation_state_data.h>
#include <zrspine/event.h>
#include <zrspine/event_data.h>
#include <zrspine/skeleton.h>
#include <zrspine/skeleton_data.h>
#include <zrspine/skeleton_json.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zr_fuzz {

// A skeleton that loads is also posed by each of its animations, as a level object's would be.
bool runSkeletonJson(std::string_view input)
{
    zrspine::test::TestAttachmentLoader loader;
    zrspine::SkeletonJson json(loader);
    const auto data = json.readSkeletonData(input);
    if (!data) {
        return false;
    }
    zrspine::Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    std::vector<const zrspine::Event*> events;
    for (const auto& animation : data->animations) {
        for (const float time : {0.0f, 0.1f, 0.5f, 2.0f}) {
            animation->apply(skeleton, 0.0f, time, true, &events, 1.0f, zrspine::MixBlend::Setup,
                             zrspine::MixDirection::In);
            skeleton.updateWorldTransform();
        }
    }
    return true;
}

namespace {

// Reads the script's bytes one at a time; past its end every read is 0.
class Script {
public:
    explicit Script(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    unsigned next() { return done() ? 0u : static_cast<unsigned char>(bytes_[at_++]); }
    template <typename T, std::size_t N>
    T pick(const T (&choices)[N])
    {
        return choices[next() % N];
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Steps as the engine takes them, odd ones and steps backwards among them.
constexpr float kDeltas[] = {0.0f, 1.0f / 60, 1.0f / 30, 0.1f, 0.25f, 0.5f, 1.0f, 2.5f,
                             -1.0f / 60, -0.5f, 1e-6f, 60.0f, 1e6f, 3e38f};
constexpr float kMixes[] = {0.0f, 0.05f, 0.2f, 0.5f, 1.0f, 3.0f, -0.5f};
constexpr float kScales[] = {1.0f, 0.0f, 0.5f, 2.0f, -1.0f, 1e30f};
constexpr float kShares[] = {1.0f, 0.0f, 0.5f, 0.99f};
constexpr zrspine::MixBlend kBlends[] = {zrspine::MixBlend::Replace, zrspine::MixBlend::Setup,
                                         zrspine::MixBlend::First, zrspine::MixBlend::Add};
constexpr int kTracks = 3;
// Bounds the work of one input: its steps, and the animations listeners start while being told.
constexpr int kMaxSteps = 400;
constexpr int kMaxReplies = 16;

} // namespace

// The skeleton (first part) is played by an animation state as a skeleton component plays
// it, driven by the script (second part): animations of the data set and queued on a few
// tracks, mixes, entry settings and steps of update, apply and world transforms. The
// listener reads every report (a freed entry or event shows as a sanitizer report), and may
// answer a report by setting or queueing an animation, as the game's listeners do.
bool runSkeletonAnimation(std::string_view input)
{
    const auto cut = parts(input, 2);
    zrspine::test::TestAttachmentLoader loader;
    zrspine::SkeletonJson json(loader);
    const auto data = json.readSkeletonData(cut[0]);
    if (!data) {
        return false;
    }
    zrspine::Skeleton skeleton(*data);
    skeleton.updateWorldTransform();
    zrspine::AnimationStateData mixes(*data);
    zrspine::AnimationState state(mixes);
    const auto& animations = data->animations;
    if (animations.empty()) {
        return true;
    }
    Script script(cut[1]);
    const auto animation = [&]() -> const zrspine::Animation& { return *animations[script.next() % animations.size()]; };

    std::size_t heard = 0;
    int replies = 0;
    unsigned reply = 0; // which report kind the listener answers, 0 for none
    state.listener = [&](zrspine::AnimationState& reporter, zrspine::EventType type, zrspine::TrackEntry* entry,
                         const zrspine::Event* event) {
        heard += entry->animation().name().size() + static_cast<std::size_t>(entry->trackIndex());
        if (event) {
            heard += event->data->name.size() + event->stringValue.size();
        }
        if (reply == 0 || static_cast<unsigned>(type) + 1 != reply || replies >= kMaxReplies) {
            return;
        }
        ++replies;
        const auto& next = *animations[static_cast<std::size_t>(replies) % animations.size()];
        if (replies % 2) {
            reporter.setAnimation(entry->trackIndex(), next, true);
        } else {
            reporter.addAnimation(entry->trackIndex(), next, false, 0.0f);
        }
    };

    const auto step = [&](float delta) {
        replies = 0;
        skeleton.update(delta);
        state.update(delta);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    };

    int steps = 0;
    while (!script.done() && steps < kMaxSteps) {
        const unsigned op = script.next();
        const int track = static_cast<int>(script.next() % kTracks);
        switch (op % 10) {
        case 0: {
            const auto& played = animation();
            state.setAnimation(track, played, script.next() % 2);
            break;
        }
        case 1: {
            const bool loop = script.next() % 2;
            const auto& queued = animation();
            state.addAnimation(track, queued, loop, (static_cast<float>(script.next()) - 64.0f) / 32.0f);
            break;
        }
        case 2: {
            const auto& from = animation();
            const auto& to = animation();
            mixes.setMix(from, to, script.pick(kMixes));
            break;
        }
        case 3: mixes.defaultMix = script.pick(kMixes); break;
        case 4:
            step(script.pick(kDeltas));
            ++steps;
            break;
        case 5: {
            const int count = static_cast<int>(script.next() % 32);
            const float delta = script.pick(kDeltas);
            for (int i = 0; i < count && steps < kMaxSteps; ++i, ++steps) {
                step(delta);
            }
            break;
        }
        case 6:
            if (script.next() % 4 == 0) {
                state.clearTracks();
            } else {
                state.clearTrack(track);
            }
            break;
        case 7: {
            zrspine::TrackEntry* entry = state.getCurrent(track);
            if (!entry) {
                break;
            }
            switch (script.next() % 6) {
            case 0: entry->alpha = script.pick(kShares); break;
            case 1: entry->timeScale = script.pick(kScales); break;
            case 2: entry->holdPrevious = !entry->holdPrevious; break;
            case 3: entry->mixBlend = script.pick(kBlends); break;
            case 4:
                entry->eventThreshold = script.pick(kShares);
                entry->attachmentThreshold = script.pick(kShares);
                entry->drawOrderThreshold = script.pick(kShares);
                break;
            default: entry->loop = !entry->loop; break;
            }
            break;
        }
        case 8: state.timeScale = script.pick(kScales); break;
        default: reply = script.next() % 7; break;
        }
    }
    step(1.0f / 60);
    // Kept, so that the reads of the reports are not optimised away.
    [[maybe_unused]] static volatile std::size_t sink;
    sink = heard;
    return true;
}

} // namespace zr_fuzz
