// One level step of a large level against stepping its physics world alone, and
// the level step of the most creatures a level holds (Map::creatureLimit).
#include "level_harness/level_harness.h"

#include "map/map.h"
#include "zr_collision/src/zr_collision.h"

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int boxCount = 50;
// Steps the herd walks one way before it turns.
constexpr int turnEvery = 120;

// 50 ground blocks in a row and the creatures spread over 1400 units around the
// leader, close enough to join at its bark (100 of them stand 14 units apart).
std::string levelFile(int creatureCount) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zandrelo_level_step_benchmark_" + std::to_string(creatureCount) + ".xml");
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Map name=\"Benchmark\">\n<Quenviks>\n";
    for (int i = 0; i < creatureCount; ++i) {
        out << "<Quenvik type=\"quenvik\" x=\"" << 2000 + 1400 * i / creatureCount << "\" y=\"200\" leader=\""
            << (i == creatureCount / 2 ? 1 : 0) << "\" />\n";
    }
    out << "</Quenviks>\n<Entities>\n";
    for (int i = 0; i < boxCount; ++i) {
        out << "<Box x=\"" << 128 * i << "\" y=\"400\" width=\"128\" height=\"256\" seed=\"" << i + 1 << "\" />\n";
    }
    out << "</Entities>\n</Map>\n";
    return file.string();
}

// The level loaded, every creature in the herd and walking; then one level step per
// call, the herd turning every turnEvery steps so it stays on the ground.
class WalkingHerd {
public:
    explicit WalkingHerd(int creatureCount) : map(harness.start(levelFile(creatureCount))) {
        harness.queue({ScriptAction::Bark, ScriptAction::Right});
        // Pictures and skeletons still queued at the start load during the first steps; those
        // steps are not timed.
        for (int i = 0; i < 4 * turnEvery; ++i) {
            step();
        }
    }
    void step() {
        if (++steps % turnEvery == 0) {
            harness.queue({(steps / turnEvery) % 2 ? ScriptAction::Left : ScriptAction::Right});
        }
        harness.step();
    }
    void report(benchmark::State& state) const {
        state.counters["creatures"] = static_cast<double>(map.creatures.size());
        state.counters["boxes"] = boxCount;
    }

    LevelHarness harness{ZR_TEST_DATA_DIR};
    Map& map;
    int steps = 0;
};

void BM_LevelStep(benchmark::State& state) {
    WalkingHerd herd(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        herd.step();
    }
    herd.report(state);
}

// The same world stepped with the physics module's iterations; a level step between
// the timed world steps keeps the herd walking (bodies awake, contacts changing).
void BM_WorldStepAlone(benchmark::State& state) {
    WalkingHerd herd(static_cast<int>(state.range(0)));
    b2World* world = zr_Collision::instance->getWorld(0);
    for (auto _ : state) {
        state.PauseTiming();
        herd.step();
        state.ResumeTiming();
        world->Step(1.0f / LevelHarness::stepsPerSecond, 10, 3);
    }
    herd.report(state);
}

// 100 creatures and the most a level holds; the loader leaves out more.
BENCHMARK(BM_LevelStep)
    ->Arg(100)
    ->Arg(static_cast<std::int64_t>(Map::creatureLimit))
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WorldStepAlone)->Arg(100)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
