#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class zr_CollisionComponent;
class zr_FixtureData;

// The physics module: owns the Box2D worlds by id (world 0 from the start),
// keeps the registered collision components' bodies in step with their
// entities, steps the worlds at "fps" (divided down from the engine's 60 Hz
// step) and turns touching contacts into ZR_MESSAGE_CONTACT_BEGIN and
// ZR_MESSAGE_CONTACT_END for the owners of both fixtures. Scene units become
// metres by dividing by "pixel_per_meter". Settings group "zr_collision".
// Nothing here touches a world while it is locked: such requests are refused
// with a log line, and body destruction waits for the end of the step.
class zr_Collision : public b2ContactListener, public b2DestructionListener, public b2ContactFilter {
public:
    // Needs zr_Persistence. Creates world 0 with the configured gravity.
    zr_Collision();
    // Destroys every body (no contact message is sent) and every world.
    ~zr_Collision() override;
    zr_Collision(const zr_Collision&) = delete;
    zr_Collision& operator=(const zr_Collision&) = delete;

    // Contact callbacks: keep the fixtures' contact lists and send the messages.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // Box2D's standard rule on group index, category and mask bits.
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void SayGoodbye(b2Joint* joint) override;
    // Deletes the fixture's zr_FixtureData.
    void SayGoodbye(b2Fixture* fixture) override;

    // One physics update: pending registrations, kinematic following and active
    // flags, the world steps when due, then positions written back (1/60 s
    // ahead of the last step on updates that do not step).
    void update();
    // Box2D's debug drawing of world "debug_draw_world" when "debug_draw" is set.
    void drawDebug();

    // Registration waits for the next update; a removal cancels a pending
    // registration, so a component removed before then is never registered.
    void addComponent(zr_CollisionComponent* component);
    void removeComponent(zr_CollisionComponent* component);
    // At once: places the body from the entity's "position" and "rotation" and
    // appends the component (once).
    void registerComponent(zr_CollisionComponent* component);
    void unregisterComponent(zr_CollisionComponent* component);
    // Pending removals, then pending registrations.
    void processPending();

    // Null (with a log line) when the id is taken. The world has gravity (0, 0)
    // and the module's listeners, filter and debug drawer.
    b2World* createWorld(std::int32_t id);
    // Destroys the world's bodies (their components forget them) and the world.
    void destroyWorld(std::int32_t id);
    // Null when there is no world under the id.
    b2World* getWorld(std::int32_t id) const;
    void setGravity(b2Vec2 gravity, std::int32_t id);
    // Refused with a log line for a ray of zero length or with a point that is
    // not finite.
    void rayCast(b2RayCastCallback* callback, b2Vec2 from, b2Vec2 to, std::int32_t id);
    // The upper corner comes first. An inverted or non-finite box is logged and
    // queried all the same.
    void queryAABB(b2QueryCallback* callback, float upperX, float upperY, float lowerX, float lowerY,
                   std::int32_t id);
    // Null when the world is missing or locked, or the definition holds values
    // Box2D rejects (not finite, negative damping).
    b2Body* createBody(const b2BodyDef& definition, std::int32_t id);
    // Ends the body's contacts (ZR_MESSAGE_CONTACT_END to both owners), frees its
    // fixtures and user data. In a locked world the body's user data is cut off
    // from its component at once and the body is destroyed right after the step.
    void destroyBody(b2Body* body, std::int32_t id);
    b2Joint* createJoint(const b2JointDef& definition, std::int32_t id);
    void destroyJoint(b2Joint* joint, std::int32_t id);
    // Null for a null body, a definition without zr_FixtureData, a locked world
    // or a negative or non-finite density. Sets the user data's fixture.
    b2Fixture* createFixture(b2Body* body, const b2FixtureDef& definition);

    // Scene units per metre.
    double getPixelPerMeter() const { return pixelPerMeter; }
    // The running module's scale, as the float Box2D works in.
    static float currentPixelPerMeter() { return static_cast<float>(instance->pixelPerMeter); }
    // The physics rate in steps per second, 1 to 60.
    std::uint32_t getFps() const { return fps; }
    // Engine updates per world step.
    std::int32_t getStepDivider() const { return stepDivider; }
    // Updates since the last world step (0 right after a step).
    std::int32_t getStepCounter() const { return stepCounter; }
    const std::vector<zr_CollisionComponent*>& getRegisteredComponents() const { return registered; }
    // The debug drawer every world of the module draws with.
    b2Draw* getDebugDrawer() const { return debugDrawer.get(); }

    bool debugDraw = false;
    std::int32_t debugDrawWorld = 0;

    // The one physics module, null outside the engine's start-up and shut-down.
    static inline zr_Collision* instance = nullptr;

private:
    b2World* makeWorld(std::int32_t id, b2Vec2 gravity);
    void sendContactMessage(std::int32_t messageId, zr_FixtureData* self, zr_FixtureData* other,
                            b2Contact* contact);
    void destroyBodyNow(b2World* world, b2Body* body);
    void destroyDeferredBodies(std::int32_t id, b2World* world);
    void destroyAllBodies(b2World* world);

    std::map<std::int32_t, std::unique_ptr<b2World>> worlds;
    std::unique_ptr<b2Draw> debugDrawer;
    double pixelPerMeter = 200.0;
    std::uint32_t fps = 60;
    std::int32_t velocityIterations = 10;
    std::int32_t positionIterations = 3;
    std::vector<zr_CollisionComponent*> pendingRegistrations;
    std::vector<zr_CollisionComponent*> pendingRemovals;
    std::vector<zr_CollisionComponent*> registered; // not owned; the order of every pass
    // Bodies whose destruction was asked while their world stepped, by world id.
    std::vector<std::pair<std::int32_t, b2Body*>> deferredBodies;
    // Runs for the module's life, which is the process's in the game.
    std::int32_t stepCounter = 0;
    std::int32_t stepDivider = 1;
};
