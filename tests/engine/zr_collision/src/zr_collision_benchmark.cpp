// 200 boxes settled on a ground chain: one physics module update (step,
// write-back, contact messages) against stepping the same Box2D world alone.
#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_property/zr_object.h"
#include "zr_persistence/zr_persistence.h"

#include <benchmark/benchmark.h>

namespace {

// Brings up the engine singletons by hand and lets a pile of boxes settle, so that both benchmarks
// begin from the same scene. It is built ahead of the timed loop, which keeps the set-up out of
// the figures.
class BoxPile {
public:
    BoxPile() {
        // Created first and destroyed last, so the traits outlive every singleton and entity made
        // here.
        zr_Object::createTraits();
        zr_Persistence::instance = new zr_Persistence;
        zr_Messenger::instance = new zr_Messenger;
        zr_EntityFactory::instance = new zr_EntityFactory;
        zr_EntityManager::instance = new zr_EntityManager;
        zr_Collision::instance = new zr_Collision;
        add(new zr_CollisionChainComponent, 0, 0, {{-3000, 1000}, {-3000, 1200}, {3000, 1200}, {3000, 1000}}, 0);
        for (int i = 0; i < 200; ++i) {
            // Ten rows of twenty boxes, with x from -1200 to 1080 and y from 900 up to -180. The
            // boxes are 100 wide and 120 apart, so none overlap at the start, and the lowest row
            // hangs 50 above the ground's top at 1000.
            const float x = static_cast<float>(i % 20) * 120.0f - 1200.0f;
            const float y = 900.0f - static_cast<float>(i / 20) * 120.0f;
            add(new zr_CollisionPolygonComponent, x, y, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 2);
        }
        // 600 updates are ten seconds at 60 a second, time for the pile to fall and calm down
        // before measuring.
        for (int i = 0; i < 600; ++i) {
            zr_Collision::instance->update();
        }
    }
    ~BoxPile() {
        // The entities go while the physics module and the messenger still exist, since their
        // components may need both on the way out.
        delete zr_EntityManager::instance;
        zr_EntityManager::instance = nullptr;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        delete zr_EntityFactory::instance;
        zr_EntityFactory::instance = nullptr;
        delete zr_Messenger::instance;
        zr_Messenger::instance = nullptr;
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
        zr_Object::destroyTraits();
    }

private:
    static void add(zr_CollisionComponent* component, float x, float y, const zr_Vector2List& outline, int type) {
        auto* entity = new zr_Entity("box");
        entity->setProperty("position", zr_PropertyValue(zr_Vector3{x, y, 0}));
        entity->setProperty("vertices", zr_PropertyValue(outline));
        entity->setProperty("b2body_type", zr_PropertyValue(std::int32_t{type}));
        entity->addComponent(component);
        zr_EntityManager::instance->getRoot()->addChild(entity);
    }
};

void ModuleUpdate(benchmark::State& state) {
    BoxPile pile;
    for (auto _ : state) {
        zr_Collision::instance->update();
    }
}
BENCHMARK(ModuleUpdate)->Unit(benchmark::kMicrosecond);

void WorldStepAlone(benchmark::State& state) {
    BoxPile pile;
    b2World* world = zr_Collision::instance->getWorld(0);
    for (auto _ : state) {
        // One step of 1/60 s with 10 velocity and 3 position iterations, called on the world
        // directly and so without the module's write-back to the entities.
        world->Step(1.0f / 60.0f, 10, 3);
    }
}
BENCHMARK(WorldStepAlone)->Unit(benchmark::kMicrosecond);

} // namespace
