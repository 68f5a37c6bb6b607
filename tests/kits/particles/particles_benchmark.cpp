/*
 * Times one simulation step plus one draw of a well-filled particle manager. A template effect
 * gets its curves and is compiled, a running effect is built from it and handed to the manager,
 * and the manager is stepped before the timed loop begins.
 */
#include <zrfx/effect.h>
#include <zrfx/emitter.h>
#include <zrfx/particle_manager.h>

#include "recording_manager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace zrfx;

// Counts what it is handed, so the drawing costs only the hook call.
class CountingManager : public ParticleManager {
public:
    using ParticleManager::ParticleManager;
    long drawn = 0;

protected:
    void drawSprite(const SpriteDraw& sprite) override { drawn += sprite.alpha > 0.0f ? 1 : 0; }
};

// The budget is 2 ms a step for 5,000 live particles, updated and drawn.
void BM_UpdateAndDraw5000(benchmark::State& state)
{
    // Declared before templ because the emitter is given this object's address: locals are
    // destroyed in reverse order, so the shape outlives it.
    const auto shape = test::testShape();
    auto templ = test::pointEffect(*shape, 5000, 1000); // 5,000 live once a second has passed
    templ->settings().type = EffectType::Area;
    templ->curve(EffectCurve::AreaWidth).addNode(0, 400);
    templ->curve(EffectCurve::AreaHeight).addNode(0, 200);
    Emitter& emitter = *templ->emitters().front();
    emitter.curve(EmitterCurve::BaseSpeed).addNode(0, 80);
    emitter.curve(EmitterCurve::EmissionRange).addNode(0, 360);
    emitter.curve(EmitterCurve::BaseWeight).addNode(0, 40);
    emitter.curve(EmitterCurve::BaseSpin).addNode(0, 90);
    emitter.curve(EmitterCurve::AlphaOvertime).addNode(0, 1);
    emitter.curve(EmitterCurve::AlphaOvertime).addNode(1, 0);
    emitter.curve(EmitterCurve::ScaleXOvertime).addNode(0, 0.5f).setCurvePoints(0, 0.5f, 0.3f, 1.5f);
    emitter.curve(EmitterCurve::ScaleXOvertime).addNode(1, 1.0f);
    emitter.curve(EmitterCurve::RedOvertime).addNode(0, 255);
    emitter.curve(EmitterCurve::RedOvertime).addNode(1, 0);
    templ->compile(30.0f);

    CountingManager manager(5000, 1);
    manager.setScreenSize(1280, 720);
    auto effect = std::make_shared<Effect>(*templ, manager);
    effect->setDoNotTimeout(true);
    manager.addEffect(effect);
    // Untimed warm-up: without it the first measured iterations would cover a population that is
    // still growing.
    for (int i = 0; i < 90; ++i) {
        manager.update();
    }
    for (auto _ : state) {
        manager.update();
        manager.drawParticles(0);
    }
    // Read after the loop, so it gives the population at the last step and shows whether the
    // timing really covered the intended load.
    state.counters["live"] = static_cast<double>(effect->particleCount());
}
BENCHMARK(BM_UpdateAndDraw5000)->Unit(benchmark::kMillisecond);

} // namespace
