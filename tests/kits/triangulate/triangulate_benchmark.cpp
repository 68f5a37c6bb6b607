#include <zrtri/predicate_arithmetic.h>
#include <zrtri/triangulate.h>

#include "outlines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using zrtri::PredicateArithmetic;

// The budget is 5 ms for 2,000 points.
void BM_NoisyStar2000(benchmark::State& state)
{
    const auto outline = zrtri::test::noisyStar(2000, 1000.0, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(zrtri::triangulate(outline));
    }
}
BENCHMARK(BM_NoisyStar2000)->Unit(benchmark::kMillisecond);

double secondsToTriangulate(PredicateArithmetic arithmetic, const std::vector<zrtri::Point>& outline)
{
    zrtri::setPredicateArithmetic(arithmetic);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(zrtri::triangulate(outline));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reports the time of the given arithmetic and, as "vs_plain", its total over that of the plain
// predicates (rounded evaluations only, never exact). Each iteration runs them in the order given, plain, plain,
// given: both see the same machine load, and the first of two runs in a row, which is
// measurably slower, is each one's once.
void triangulateAgainstPlain(benchmark::State& state, PredicateArithmetic arithmetic,
                             const std::vector<zrtri::Point>& outline)
{
    double measured = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        double seconds = secondsToTriangulate(arithmetic, outline);
        plain += secondsToTriangulate(PredicateArithmetic::Plain, outline);
        plain += secondsToTriangulate(PredicateArithmetic::Plain, outline);
        seconds += secondsToTriangulate(arithmetic, outline);
        measured += seconds;
        state.SetIterationTime(seconds / 2.0);
    }
    zrtri::setPredicateArithmetic(PredicateArithmetic::Adaptive);
    state.counters["points"] = static_cast<double>(outline.size());
    state.counters["vs_plain"] = measured / plain;
}

void BM_GroundOutline2000(benchmark::State& state, PredicateArithmetic arithmetic)
{
    // About 2,000 points: one every 256 units along both the top and the bottom.
    triangulateAgainstPlain(state, arithmetic, zrtri::test::groundOutline(4711, 256 * 999, 400));
}
BENCHMARK_CAPTURE(BM_GroundOutline2000, adaptive, PredicateArithmetic::Adaptive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroundOutline2000, always_exact, PredicateArithmetic::Exact)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Comb16000(benchmark::State& state, PredicateArithmetic arithmetic)
{
    triangulateAgainstPlain(state, arithmetic, zrtri::test::comb(4000));
}
BENCHMARK_CAPTURE(BM_Comb16000, adaptive, PredicateArithmetic::Adaptive)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Comb16000, always_exact, PredicateArithmetic::Exact)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
