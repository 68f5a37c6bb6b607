/*
 * Measures what a collision pass costs when one creature, shaped as a box or as a circle, is
 * tested against 200 or 1000 boxes. Both benchmarks share the same loop and objects, so their
 * figures differ only by the creature's shape.
 */
#include "collision/collision_box.h"
#include "collision/collision_circle.h"
#include "object/entity.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A level's worth of objects: boxes spread on a grid, some of them overlapping the creature.
std::vector<std::unique_ptr<Entity>> levelObjects(int count) {
    std::vector<std::unique_ptr<Entity>> objects;
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<Entity>("", "");
        e->setSize(64, 32);
        // Twenty to a row: object 21 lands at (50, 40). Boxes 64 wide but 50 apart overlap their
        // neighbours by 14.
        e->setPosition((i % 20) * 50.0, (i / 20) * 40.0);
        objects.push_back(std::move(e));
    }
    return objects;
}

// One creature against every object, as one collision pass of the level step does.
void creaturePass(benchmark::State& state, std::unique_ptr<CollisionBody> shape) {
    const auto objects = levelObjects(static_cast<int>(state.range(0)));
    Entity creature("", "");
    creature.setBody(std::move(shape));
    creature.setSize(32, 64);
    double x = 0.0;
    for (auto _ : state) {
        creature.setPosition(x, 100.0);
        // Sweeping along the rows varies the hits, so the loop does not time one fixed outcome.
        x = x > 900.0 ? 0.0 : x + 3.0;
        int hits = 0;
        for (const auto& object : objects) {
            hits += creature.collidesWith(*object) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    // One item is one pair test, which makes the two object counts comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BoxCreatureAgainstBoxes(benchmark::State& state) {
    creaturePass(state, std::make_unique<CollisionBox>(0, 0, 32, 64, Vector2d()));
}

void BM_CircleCreatureAgainstBoxes(benchmark::State& state) {
    creaturePass(state, std::make_unique<CollisionCircle>(32));
}

BENCHMARK(BM_BoxCreatureAgainstBoxes)->Arg(200)->Arg(1000);
BENCHMARK(BM_CircleCreatureAgainstBoxes)->Arg(200)->Arg(1000);

} // namespace
