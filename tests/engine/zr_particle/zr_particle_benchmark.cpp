/*
 * Measures the cost of one particle step under load: an update, the draw of layer 1 and the flush
 * of the queued sprites, with a sink that builds quads and draws nothing. A template effect with
 * one emitter is compiled, turned into a live effect of the manager and warmed up untimed, then
 * stepped once per benchmark iteration.
 */
#include "zr_particle/marmalade_image.h"
#include "zr_particle/marmalade_particle_manager.h"

#include <zrfx/effect.h>
#include <zrfx/emitter.h>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace zrfx;

// The drawing stops where the framework would take over: each run's quads are built and
// handed on, not drawn.
class QuadSink : public MarmaladeParticleManager {
public:
    using MarmaladeParticleManager::MarmaladeParticleManager;
    double checksum = 0.0;

protected:
    void drawRun(MarmaladeImage& image, const std::vector<SpriteRecord>& sprites) override
    {
        static const std::array<float, 8> uv{0, 0, 0, 1, 1, 1, 1, 0};
        for (const SpriteRecord& sprite : sprites) {
            // Summing one corner of each quad gives the result a use, so the compiler cannot drop
            // the work being timed.
            checksum += quad(sprite, image.width(), image.height(), uv)[2].x;
        }
    }
};

// The budget is 3 ms a step for 5,000 live particles, updated, queued in runs and turned
// into quads.
void BM_ModuleUpdateAndDraw5000(benchmark::State& state)
{
    // Passed to the emitter by address, so it is declared before the template, the manager and the
    // effect and outlives them.
    MarmaladeImage shape;
    shape.setWidth(32);
    shape.setHeight(32);
    Effect templ;
    templ.setPath("bench");
    templ.settings().type = EffectType::Area;
    templ.curve(EffectCurve::AreaWidth).addNode(0, 400);
    templ.curve(EffectCurve::AreaHeight).addNode(0, 200);
    auto emitter = std::make_unique<Emitter>();
    emitter->setShape(&shape);
    emitter->curve(EmitterCurve::Amount).addNode(0, 5000); // 5,000 live once a second has passed
    emitter->curve(EmitterCurve::Life).addNode(0, 1000);
    emitter->curve(EmitterCurve::BaseSpeed).addNode(0, 80);
    emitter->curve(EmitterCurve::EmissionRange).addNode(0, 360);
    emitter->curve(EmitterCurve::BaseSpin).addNode(0, 90);
    emitter->curve(EmitterCurve::AlphaOvertime).addNode(0, 1);
    emitter->curve(EmitterCurve::AlphaOvertime).addNode(1, 0.1f);
    templ.addEmitter(std::move(emitter));
    templ.compile(30.0f);

    QuadSink manager(5000, 4);
    manager.setScreenSize(1280, 720);
    auto effect = std::make_shared<Effect>(templ, manager);
    effect->setDoNotTimeout(true);
    effect->setLayer(1);
    manager.addEffect(effect);
    // Untimed steps let the population grow from nothing, so the timed loop meets a steady load
    // instead of nearly empty first steps.
    for (int i = 0; i < 90; ++i) {
        manager.update();
    }
    for (auto _ : state) {
        manager.update();
        manager.drawParticles(1);
        manager.flushSprites();
    }
    benchmark::DoNotOptimize(manager.checksum);
    state.counters["live"] = static_cast<double>(effect->particleCount());
}
BENCHMARK(BM_ModuleUpdateAndDraw5000)->Unit(benchmark::kMillisecond);

} // namespace
