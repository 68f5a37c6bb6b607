// Speed of the engine loop: one engine step and frame of an empty scene, and
// the processor time the run loop takes while it idles between steps.
#include "zr_engine/src/zr_audio.h"
#include "zr_engine/src/zr_game.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_save.h"
#include "zr_property/zr_object.h"
#include "zr_persistence/zr_persistence.h"

#include <vexl/window.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The modules that need no window (no input, no UI).
struct HeadlessEngine {
    HeadlessEngine() {
        zr_Object::createTraits();
        zr_Persistence::instance = new zr_Persistence;
        zr_Save::instance = new zr_Save;
        zr_Resource::instance = new zr_Resource;
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_Audio::instance = new zr_Audio;
        zr_EntityManager::instance = new zr_EntityManager;
    }
    ~HeadlessEngine() { zr_Game::shutdownModules(); }
};

void BM_EngineStepOfAnEmptyScene(benchmark::State& state) {
    HeadlessEngine engine;
    zr_Game game;
    for (auto _ : state) {
        game.update();
        game.draw();
    }
}
BENCHMARK(BM_EngineStepOfAnEmptyScene);

// Runs the real loop for one second of steps at 60 per second; compare the
// processor time with the wall time.
class IdleGame : public zr_Game {
public:
    bool shouldQuit() override { return steps == 60; }
    void update() override { ++steps; }
    int steps = 0;
};

void BM_IdleRunLoopForSixtySteps(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display (run under xvfb-run)");
        return;
    }
    vexl::showWindow("idle", 160, 90, false, {16, 9}, {16, 9});
    {
        HeadlessEngine engine;
        for (auto _ : state) {
            IdleGame game;
            game.run();
        }
    }
    vexl::destroyWindow();
}
BENCHMARK(BM_IdleRunLoopForSixtySteps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
