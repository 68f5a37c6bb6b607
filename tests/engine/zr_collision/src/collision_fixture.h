#pragma once

#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_persistence/zr_persistence.h"

#include "engine_fixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zr_test {

// One message a recorder heard: the fixtures as user data and the contact.
struct HeardMessage {
    std::int32_t id;
    zr_FixtureData* self;
    zr_FixtureData* other;
    b2Contact* contact;
};

// Listens on its entity to the contact messages (and the deletion notice) and
// keeps them; an optional hook runs on each.
class RecorderComponent : public zr_Component {
public:
    std::string getType() override { return "RecorderComponent"; }
    void update() override {}
    void registerListeners() override {
        for (std::int32_t id : ids) {
            entity->listen(id, this);
        }
    }
    void unregisterListeners() override {
        for (std::int32_t id : ids) {
            entity->unlisten(id, this);
        }
    }
    void registerComponent() override {}
    void unregisterComponent() override {}
    void init() override {}
    void onMessage(const zr_Message& message) override;

    std::vector<HeardMessage> heard;
    std::function<void(const zr_Message&)> hook;

private:
    static constexpr std::int32_t ids[] = {30000, 30001, 20001};
};

// The engine core, the settings in a folder of the test's own and the physics
// module, built by start() from the "zr_collision" settings given.
class CollisionFixture : public EngineFixture {
protected:
    CollisionFixture() { zr_Persistence::instance = new zr_Persistence; }
    ~CollisionFixture() override;

    void start(const std::string& settings = "");
    zr_Collision& physics() { return *zr_Collision::instance; }

    // An entity at the scene position with the component and the outline, the
    // extra properties set first; attached under the root.
    zr_Entity* addBody(zr_CollisionComponent* component, float x, float y, const zr_Vector2List& outline,
                       const std::function<void(zr_Entity&)>& extra = {});
    // A square box of the half size (scene units), dynamic unless told otherwise.
    zr_Entity* addBox(float x, float y, float half, std::int32_t bodyType = 2);
    // A static chain around the rectangle from (left, top) to (right, bottom).
    zr_Entity* addGround(float left, float top, float right, float bottom, bool clockwise = false);
    RecorderComponent* addRecorder(zr_Entity* entity);

    static b2Body* body(zr_Entity* entity);
    static zr_Vector3 position(zr_Entity* entity) { return entity->getProperty("position").getValue<zr_Vector3>(); }
    static zr_Vector2 velocity(zr_Entity* entity) { return entity->getProperty("velocity").getValue<zr_Vector2>(); }
    static int fixtureCount(b2Body* body);
    // Physics and entity-manager updates, as the engine step runs them.
    void steps(int count);

    TempWorkingDir dir;
};

} // namespace zr_test
