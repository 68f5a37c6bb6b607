#include <zrtri/triangulate.h>

#include "outlines.h"

#include <benchmark/benchmark.h>

namespace {

// The budget is 5 ms for 2,000 points.
void BM_NoisyStar2000(benchmark::State& state)
{
    const auto outline = zrtri::test::noisyStar(2000, 1000.0, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zrtri::triangulate(outline));
    }
}
BENCHMARK(BM_NoisyStar2000)->Unit(benchmark::kMillisecond);

void BM_GroundOutline2000(benchmark::State& state)
{
    // About 2,000 points: one every 256 units along both the top and the bottom.
    const auto outline = zrtri::test::groundOutline(4711, 256 * 999, 400);
    state.counters["points"] = static_cast<double>(outline.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(zrtri::triangulate(outline));
    }
}
BENCHMARK(BM_GroundOutline2000)->Unit(benchmark::kMillisecond);

} // namespace
