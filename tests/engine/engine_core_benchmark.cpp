// Speed of the engine core at scale; meaningful only in an optimised build.
#include "engine_test_support.h"

#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The modules entities need, in the engine's order.
struct EngineCore {
    EngineCore() {
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityManager::instance = new zr_EntityManager;
    }
    ~EngineCore() {
        // Teardown reverses construction. Each pointer is cleared only after its delete, so code
        // run by that destructor can still reach the module through it.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_EntityFactory::instance;
        zr_EntityFactory::instance = nullptr;
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
    }
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the trait table outlives all three modules.
    zr_test::ScopedTraits traits;
};

// A component with per-step work, registered like the generic components.
class CountingComponent : public zr_Component {
public:
    // The counter is held by reference and shared by all components of a run, so it must outlive
    // them.
    CountingComponent(long& updates, std::int32_t priority) : updates(updates) { this->priority = priority; }
    std::string getType() override { return "CountingComponent"; }
    void update() override { ++updates; }
    void registerComponent() override { zr_EntityManager::instance->addComponent(this); }
    void unregisterComponent() override { zr_EntityManager::instance->removeComponent(this); }
    void init() override {}

    long& updates;
};

// The budget is 30 ms for 10,000 entities of 5 components each.
void BM_EntitiesCreatedUpdatedAndDeleted(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    EngineCore core;
    zr_EntityManager& manager = *zr_EntityManager::instance;
    long updates = 0;
    std::vector<zr_Entity*> entities(static_cast<std::size_t>(count));
    // One iteration covers a whole life cycle: build the entities, update them once, request their
    // deletion, then let the manager carry it out.
    for (auto _ : state) {
        for (zr_Entity*& entity : entities) {
            entity = new zr_Entity("bench");
            for (int c = 0; c < 5; ++c) {
                // Priorities run 0, 1, 2, 0, 1 within an entity, so the update list receives both
                // equal and differing ones.
                entity->addComponent(new CountingComponent(updates, c % 3));
            }
            manager.getRoot()->addChild(entity);
        }
        manager.update();
        for (zr_Entity* entity : entities) {
            entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        }
        // This pass must remove the entities without updating their components again, or the total
        // below would be too high. The pointers in the vector are overwritten by the next
        // iteration.
        manager.update();
    }
    // Three iterations of 10,000 entities must give 150,000 updates. The cast comes first so that
    // the product is computed as long.
    if (updates != static_cast<long>(state.iterations()) * count * 5 || !manager.getUpdateList().empty()) {
        state.SkipWithError("components were not each updated once and removed");
    }
}
BENCHMARK(BM_EntitiesCreatedUpdatedAndDeleted)->Arg(10000)->Unit(benchmark::kMillisecond);

class Counter : public zr_MessageListener {
public:
    void onMessage(const zr_Message&) override { ++received; }
    long received = 0;
};

// The budget is 50 ms for 1,000,000 sends.
void BM_SendsToOneListener(benchmark::State& state) {
    EngineCore core;
    zr_MessageListener object;
    Counter listener;
    object.listen(7, &listener);
    const zr_Message message(7, false);
    for (auto _ : state) {
        // A million sends make up one iteration, so the reported time per iteration compares
        // directly with the budget.
        for (int i = 0; i < 1000000; ++i) {
            object.sendMessage(message);
        }
    }
    // Makes the count observable, so the optimiser cannot discard the work that produced it.
    benchmark::DoNotOptimize(listener.received);
    // The listener is declared after the object and so is destroyed first; unlistening keeps the
    // object from holding a dangling pointer.
    object.unlisten(7, &listener);
}
BENCHMARK(BM_SendsToOneListener)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
