/*
 * Builds small physics scenes for the tests and reads the results back through entity properties
 * and Box2D bodies. start() comes first, as it writes the settings and builds the physics module;
 * the add helpers then hang an entity with one collision component under the root, and steps()
 * drives physics and entity manager in turn. Recorders attached to an entity keep what its contact
 * messages carried, for checks after the stepping.
 */
#include "collision_fixture.h"

#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messages.h"

namespace zr_test {

void RecorderComponent::onMessage(const zr_Message& message) {
    // An argument that is missing or has no value set reads as null, so a message without fixtures
    // or a contact is still recorded.
    auto pointer = [&](const char* name) -> void* {
        const zr_MessageArgument* argument = message.findArgument(name);
        return argument && argument->value.set ? argument->value.getValue<void*>() : nullptr;
    };
    // Stored before the hook runs, so a hook can read its own message as heard.back(). The entry
    // holds plain pointers, which do not keep a fixture or contact alive.
    heard.push_back({message.id, static_cast<zr_FixtureData*>(pointer("self")),
                     static_cast<zr_FixtureData*>(pointer("other")), static_cast<b2Contact*>(pointer("contact"))});
    if (hook) {
        hook(message);
    }
}

CollisionFixture::~CollisionFixture() {
    // The tree goes before the module, as at shut-down.
    delete zr_EntityManager::instance;
    zr_EntityManager::instance = nullptr;
    // Already null when a test has taken the module down itself; deleting null does nothing.
    delete zr_Collision::instance;
    zr_Collision::instance = nullptr;
    delete zr_Persistence::instance;
    zr_Persistence::instance = nullptr;
}

void CollisionFixture::start(const std::string& settings) {
    dir.write("zr_persistence/zr_collision.xml", "<Persistence>" + settings + "</Persistence>");
    zr_Collision::instance = new zr_Collision;
}

zr_Entity* CollisionFixture::addBody(zr_CollisionComponent* component, float x, float y,
                                     const zr_Vector2List& outline, const std::function<void(zr_Entity&)>& extra) {
    auto* entity = new zr_Entity("body");
    // Properties come before the attachment below: the body is there as soon as addChild()
    // returns, so whatever shapes it must be set by then.
    entity->setProperty("position", zr_PropertyValue(zr_Vector3{x, y, 0}));
    entity->setProperty("vertices", zr_PropertyValue(outline));
    // Runs after position and outline are set, so it can also replace them.
    if (extra) {
        extra(*entity);
    }
    entity->addComponent(component);
    root()->addChild(entity);
    return entity;
}

// At 200 units a metre, a half size of 100 gives a 1 m square.
zr_Entity* CollisionFixture::addBox(float x, float y, float half, std::int32_t bodyType) {
    return addBody(new zr_CollisionPolygonComponent, x, y, {{-half, -half}, {half, -half}, {half, half}, {-half, half}},
                   [bodyType](zr_Entity& e) { e.setProperty("b2body_type", zr_PropertyValue(bodyType)); });
}

zr_Entity* CollisionFixture::addGround(float left, float top, float right, float bottom, bool clockwise) {
    // Counter-clockwise in Box2D's frame (y down the screen): left-top, left-bottom, right-bottom, right-top.
    zr_Vector2List outline{{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    if (clockwise) {
        outline = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    }
    return addBody(new zr_CollisionChainComponent, 0, 0, outline,
                   [](zr_Entity& e) { e.setProperty("b2body_type", zr_PropertyValue(std::int32_t{0})); });
}

RecorderComponent* CollisionFixture::addRecorder(zr_Entity* entity) {
    auto* recorder = new RecorderComponent;
    entity->addComponent(recorder);
    return recorder;
}

// Gives null once the entity's collision component has been destroyed.
b2Body* CollisionFixture::body(zr_Entity* entity) {
    return static_cast<b2Body*>(entity->getProperty("b2body").getValue<void*>());
}

int CollisionFixture::fixtureCount(b2Body* body) {
    int count = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        ++count;
    }
    return count;
}

void CollisionFixture::steps(int count) {
    for (int i = 0; i < count; ++i) {
        physics().update();
        manager().update();
    }
}

} // namespace zr_test
