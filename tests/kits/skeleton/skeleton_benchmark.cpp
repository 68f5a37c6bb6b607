// One engine step for a crowd: 100 skeletons of 30 bones, each updated, applied and posed.
// Run from an optimised build; a step should stay well under 2 ms.
#include "test_loader.h"

#include "zrspine/animation_state.h"
#include "zrspine/animation_state_data.h"
#include "zrspine/skeleton.h"
#include "zrspine/skeleton_json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// 30 bones in three limbs of a root, a region on every third bone, and two looping animations that key every
// bone's rotation (Bezier), position and scale.
std::string crowdSkeleton()
{
    // The children below are appended in index order, so a bone's parent is already in the array
    // when the bone names it.
    json bones = json::array({{{"name", "b0"}}});
    for (int i = 1; i < 30; ++i) {
        // Bones 1 to 3 hang off the root and the rest continue a limb three indices on: b4 under
        // b1, b7 under b4, up to b28 under b25.
        const int parent = i <= 3 ? 0 : i - 3;
        bones.push_back({{"name", "b" + std::to_string(i)}, {"parent", "b" + std::to_string(parent)},
                         {"x", 10}, {"rotation", i * 7}, {"length", 10}});
    }
    json slots = json::array();
    json attachments = json::object();
    // Slots land on b0, b3, ... b27, which are the root and the nine bones of the limb that starts
    // at b3.
    for (int i = 0; i < 30; i += 3) {
        const std::string name = "s" + std::to_string(i);
        slots.push_back({{"name", name}, {"bone", "b" + std::to_string(i)}, {"attachment", "img"}});
        attachments[name] = {{"img", {{"width", 16}, {"height", 16}}}};
    }
    auto animation = [](float amplitude) {
        json bonesMap = json::object();
        for (int i = 0; i < 30; ++i) {
            json rotate = json::array(), translate = json::array(), scale = json::array();
            // Five keys from 0 to 1 s. The angle is -amplitude on even keys and +amplitude on odd
            // ones, so the first and last keys agree and the rotation loops without a jump.
            for (int k = 0; k <= 4; ++k) {
                const float t = k * 0.25f;
                rotate.push_back({{"time", t}, {"angle", (k % 2 ? amplitude : -amplitude)},
                                  {"curve", 0.25}, {"c2", 0}, {"c3", 0.75}, {"c4", 1}});
                translate.push_back({{"time", t}, {"x", k}, {"y", -k}});
                scale.push_back({{"time", t}, {"x", 1 + 0.1 * k}, {"y", 1}});
            }
            bonesMap["b" + std::to_string(i)] = {{"rotate", rotate}, {"translate", translate}, {"scale", scale}};
        }
        return json{{"bones", bonesMap}};
    };
    json root = {{"skeleton", {{"spine", "3.8.99"}}},
                 {"bones", bones},
                 {"slots", slots},
                 {"skins", json::array({{{"name", "default"}, {"attachments", attachments}}})},
                 {"animations", {{"walk", animation(20)}, {"run", animation(40)}}}};
    return root.dump();
}

void crowdStep(benchmark::State& bench)
{
    // Loader, data and mixes are declared before the crowd, so they are destroyed after the actors
    // built from them. Reading and set-up happen outside the timed loop.
    zrspine::test::TestAttachmentLoader loader;
    zrspine::SkeletonJson reader(loader);
    const auto data = reader.readSkeletonData(crowdSkeleton());
    if (!data)
        throw std::runtime_error(reader.error());
    zrspine::AnimationStateData mixes(*data);
    // 0.2 s is 12 steps of 1/60 s, so a mix ends well before the next change of gait, 30 steps
    // later.
    mixes.defaultMix = 0.2f;

    struct Actor {
        std::unique_ptr<zrspine::Skeleton> skeleton;
        std::unique_ptr<zrspine::AnimationState> state;
    };
    std::vector<Actor> crowd;
    for (int i = 0; i < 100; ++i) {
        Actor actor{std::make_unique<zrspine::Skeleton>(*data), std::make_unique<zrspine::AnimationState>(mixes)};
        actor.state->setAnimation(0, "walk", true);
        // Spreads the start times, from 0 for the first actor to 1.287 s for the last, so the
        // crowd does not sample the same keys in step.
        actor.state->update(i * 0.013f);
        crowd.push_back(std::move(actor));
    }

    int frame = 0;
    for (auto _ : bench) {
        // Now and then a quarter of the crowd changes gait, so mixing is part of the cost.
        if (++frame % 30 == 0)
            for (std::size_t i = frame % 4; i < crowd.size(); i += 4)
                crowd[i].state->setAnimation(0, (frame / 30) % 2 ? "run" : "walk", true);
        for (Actor& actor : crowd) {
            // The order matters: update moves the clock, apply writes the local pose for that
            // time, and the world transforms are then computed from that pose.
            actor.state->update(1.0f / 60.0f);
            actor.state->apply(*actor.skeleton);
            actor.skeleton->updateWorldTransform();
        }
        // Using a result of the step keeps the optimiser from dropping the work being measured.
        benchmark::DoNotOptimize(crowd.front().skeleton->bones().back()->worldX);
    }
}

} // namespace

// Reported in microseconds, so the 2 ms limit reads as 2000.
BENCHMARK(crowdStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
