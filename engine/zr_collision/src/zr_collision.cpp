/*
 * Runs the physics: update drains the component queues, pushes kinematic entities into their
 * bodies, steps the worlds when due and copies the bodies back into the entities. Contact messages
 * go out from inside a step, and their handlers may remove components or destroy bodies. A removal
 * therefore only empties its slot in the registered list, and a body destroyed then is cut off
 * from its component and waits in deferredBodies. Body records are deleted in destroyBodyNow,
 * fixture records in SayGoodbye.
 */
#include "zr_collision/src/zr_collision.h"

#include "zr_collision/src/components/zr_collision_component.h"
#include "zr_collision/src/zr_body_data.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_collision/src/zr_b2_debug_draw.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_persistence/zr_persistence.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* tag = "ZR_COLLISION";
const std::string settingsGroup = "zr_collision";
constexpr std::int32_t engineRate = 60; // engine steps per second

using zr_ShapeCheck::finite;

// Box2D keeps the record's address as an integer, and 0 reads as null. The cast adjusts nothing,
// so the stored value must come from a zr_BodyData pointer.
zr_BodyData* bodyData(b2Body* body) {
    return reinterpret_cast<zr_BodyData*>(body->GetUserData().pointer);
}

// Cuts the records of a body and its fixtures off from their component: no
// message reaches it any more and nothing reads it.
void orphan(b2Body* body) {
    // The records stay allocated, because the body is still in the world and contacts of the
    // running step can still look them up.
    if (zr_BodyData* data = bodyData(body)) {
        data->component = nullptr;
        data->entity = nullptr;
    }
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        if (zr_FixtureData* data = zr_FixtureData::of(fixture)) {
            data->component = nullptr;
            data->entity = nullptr;
        }
    }
}

} // namespace

zr_Collision::zr_Collision() {
    ZR_LOG(6, tag, "Starting zr_Collision...");
    zr_Persistence& settings = *zr_Persistence::instance;
    settings.loadGroup(settingsGroup);
    debugDraw = settings.loadValue<bool>(settingsGroup, "debug_draw", false);
    // A world id, not a quantity: an id without a world draws nothing.
    debugDrawWorld = settings.loadValue<std::int32_t>(settingsGroup, "debug_draw_world", 0);
    // Metres per second squared, many times any planet's.
    const double gravityX = settings.loadValue<double>(settingsGroup, "gravity_x", 0.0, -1000.0, 1000.0);
    const double gravityY = settings.loadValue<double>(settingsGroup, "gravity_y", 20.0, -1000.0, 1000.0);
    // Bodies live in metres: far fewer units a metre put level coordinates beyond
    // what Box2D's single precision resolves, far more make every body a speck.
    pixelPerMeter = settings.loadValue<double>(settingsGroup, "pixel_per_meter", 200.0, 10.0, 10000.0);
    // The worlds cannot step more often than the engine; a divider of 0
    // would step them by 0 s and freeze every body.
    fps = static_cast<std::uint32_t>(zr_loadFps(settings, settingsGroup, 1, engineRate));
    // Integer division: an fps of 20 gives 3, so the worlds step on every third update, by 3/60 =
    // 0.05 s.
    stepDivider = engineRate / static_cast<std::int32_t>(fps);
    // Each iteration runs over every contact of a step: millions would stall it.
    velocityIterations = settings.loadValue<std::int32_t>(settingsGroup, "velocity_iterations", 10, 1, 100);
    positionIterations = settings.loadValue<std::int32_t>(settingsGroup, "position_iterations", 3, 1, 100);

    debugDrawer = std::make_unique<zr_B2DebugDraw>();
    b2World* world = makeWorld(0, b2Vec2(static_cast<float>(gravityX), static_cast<float>(gravityY)));
    world->SetContinuousPhysics(settings.loadValue<bool>(settingsGroup, "continuous_physics", true));
    settings.freeGroup(settingsGroup);
}

zr_Collision::~zr_Collision() {
    ZR_LOG(6, tag, "Shutdown zr_Collision...");
    for (auto& [id, world] : worlds) {
        ZR_LOG(6, tag, "Deleting world '%d'.", id);
        world->SetContactListener(nullptr); // no contact message during shut-down
        world->SetDebugDraw(nullptr);
        destroyAllBodies(world.get());
    }
    worlds.clear();
    deferredBodies.clear();
}

// The assignment into worlds would replace a world already under this id, so createWorld checks
// the id first and the constructor starts from an empty map.
b2World* zr_Collision::makeWorld(std::int32_t id, b2Vec2 gravity) {
    auto world = std::make_unique<b2World>(gravity);
    world->SetDebugDraw(debugDrawer.get());
    world->SetContactListener(this);
    // Every world frees its fixtures' records through SayGoodbye.
    world->SetDestructionListener(this);
    world->SetContactFilter(this);
    b2World* result = world.get();
    worlds[id] = std::move(world);
    return result;
}

void zr_Collision::destroyAllBodies(b2World* world) {
    // Destroying a body takes it off the world's list, so the head is read afresh until it is
    // null.
    while (b2Body* body = world->GetBodyList()) {
        if (zr_BodyData* data = bodyData(body); data && data->component) {
            data->component->forgetBody();
        }
        destroyBodyNow(world, body);
    }
}

// Both lists are filled before the first message, so a handler already finds the contact on either
// fixture. Both records must exist; createFixture refuses a definition without one.
void zr_Collision::BeginContact(b2Contact* contact) {
    zr_FixtureData* a = zr_FixtureData::of(contact->GetFixtureA());
    zr_FixtureData* b = zr_FixtureData::of(contact->GetFixtureB());
    a->contacts.push_back(contact);
    b->contacts.push_back(contact);
    sendContactMessage(ZR_MESSAGE_CONTACT_BEGIN, a, b, contact);
    sendContactMessage(ZR_MESSAGE_CONTACT_BEGIN, b, a, contact);
}

// The contact leaves both lists before the messages go out. Box2D may free it once this returns,
// so a handler must not keep the pointer.
void zr_Collision::EndContact(b2Contact* contact) {
    zr_FixtureData* a = zr_FixtureData::of(contact->GetFixtureA());
    zr_FixtureData* b = zr_FixtureData::of(contact->GetFixtureB());
    for (zr_FixtureData* data : {a, b}) {
        auto found = std::find(data->contacts.begin(), data->contacts.end(), contact);
        if (found != data->contacts.end()) {
            data->contacts.erase(found);
        }
    }
    sendContactMessage(ZR_MESSAGE_CONTACT_END, a, b, contact);
    sendContactMessage(ZR_MESSAGE_CONTACT_END, b, a, contact);
}

// Tells one side about the contact. The other record may belong to a body let go of during this
// step, and its component is then null.
void zr_Collision::sendContactMessage(std::int32_t messageId, zr_FixtureData* self, zr_FixtureData* other,
                                      b2Contact* contact) {
    // Read now: the handler of the first message may have let go of either body.
    if (!self->component) {
        return;
    }
    zr_Message message(messageId, false);
    message.addArgument("self", zr_PropertyValue(static_cast<void*>(self)));
    message.addArgument("other", zr_PropertyValue(static_cast<void*>(other)));
    message.addArgument("contact", zr_PropertyValue(static_cast<void*>(contact)));
    self->component->sendToEntity(message);
}

// Without a shared non-zero group index, each mask must contain the other's category: category 2
// against mask 1 gives 2 & 1 = 0, so no contact and no message.
bool zr_Collision::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
}

void zr_Collision::SayGoodbye(b2Joint*) {}

// Box2D calls this for the fixtures of a body being destroyed, after its contacts have ended. A
// direct b2Body::DestroyFixture does not, so its caller has to free the record.
void zr_Collision::SayGoodbye(b2Fixture* fixture) {
    zr_FixtureData* data = zr_FixtureData::of(fixture);
    if (!data) {
        ZR_LOG(4, tag, "Deleting Fixture without user data.");
        return;
    }
    delete data;
    fixture->GetUserData().pointer = 0;
}

void zr_Collision::update() {
    processPending();
    const float ppm = static_cast<float>(pixelPerMeter);

    for (zr_CollisionComponent* component : registered) {
        // A slot is null when its component was removed during this update, for example by the
        // handler of a contact message.
        b2Body* body = component ? component->getBody() : nullptr;
        if (!body) {
            continue;
        }
        // A kinematic body follows its entity: the velocity lets Box2D push what it touches, and
        // the position overrides where the last step left the body. At 200 units per metre, 400
        // units per second become 2 m/s.
        if (body->GetType() == b2_kinematicBody) {
            const zr_Vector2& velocity = component->velocity();
            const b2Vec2 v(velocity.x / ppm, velocity.y / ppm);
            if (v.x * v.x + v.y * v.y > 0.0f) {
                body->SetAwake(true);
            }
            body->SetLinearVelocity(v);
            const zr_Vector3& position = component->position();
            const b2Vec2 p(position.x / ppm, position.y / ppm);
            const float angle = static_cast<float>(component->rotation());
            if (finite(p) && std::isfinite(angle)) {
                body->SetTransform(p, angle);
            }
        }
        const bool enabled = !component->collisionDisabled();
        // Disabling a body ends its contacts at once, so messages can go out from here and a
        // handler may destroy this body. It is not used again in this pass.
        if (body->IsEnabled() != enabled) {
            body->SetEnabled(enabled);
        }
    }

    if (++stepCounter >= stepDivider) {
        stepCounter = 0;
        const float timeStep = static_cast<float>(stepDivider) / engineRate;
        for (auto& [id, world] : worlds) {
            world->Step(timeStep, velocityIterations, positionIterations);
            // Step has unlocked the world, so bodies let go of by handlers can be destroyed now.
            // Contacts they still have end here, and the other fixture's owner is told.
            destroyDeferredBodies(id, world.get());
        }
    }

    const bool extrapolate = stepCounter != 0;
    for (zr_CollisionComponent* component : registered) {
        b2Body* body = component ? component->getBody() : nullptr;
        if (!body) {
            continue;
        }
        b2Vec2 p = body->GetPosition();
        const b2Vec2& v = body->GetLinearVelocity();
        // Between steps the entity is put one engine step ahead: at 3 m/s that is 0.05 m, or 10
        // units at 200 per metre. Kinematic bodies are left out, since their entity's position is
        // the next update's input and the advance would add up.
        if (extrapolate && body->GetType() != b2_kinematicBody) {
            p += (1.0f / engineRate) * v;
        }
        zr_Vector3& position = component->position();
        position.x = p.x * ppm;
        position.y = p.y * ppm;
        component->velocity() = zr_Vector2{v.x * ppm, v.y * ppm};
        component->rotation() = body->GetAngle();
    }
}

void zr_Collision::drawDebug() {
    if (!debugDraw || !debugDrawer) {
        return;
    }
    if (b2World* world = getWorld(debugDrawWorld)) {
        world->DebugDraw();
    }
}

void zr_Collision::addComponent(zr_CollisionComponent* component) {
    pendingRegistrations.push_back(component);
}

void zr_Collision::removeComponent(zr_CollisionComponent* component) {
    // The component may be deleted before the next update: it must not be
    // registered then.
    std::erase(pendingRegistrations, component);
    // Nor may this update's remaining passes reach it: its slot is emptied now
    // and dropped at the next update.
    std::replace(registered.begin(), registered.end(), component, static_cast<zr_CollisionComponent*>(nullptr));
    // The queued pointer is only compared, not followed, so the component may be gone by then.
    pendingRemovals.push_back(component);
}

void zr_Collision::registerComponent(zr_CollisionComponent* component) {
    if (std::find(registered.begin(), registered.end(), component) != registered.end()) {
        ZR_LOG(2, tag, "Component '%u' already registered.", component->id);
        return;
    }
    // For a body that is not kinematic, the entity places the body here, and from then on update
    // writes the body's place back to the entity. In a locked world Box2D allows no SetTransform,
    // so the component is registered without it.
    if (b2Body* body = component->getBody()) {
        const float ppm = static_cast<float>(pixelPerMeter);
        const zr_Vector3& position = component->position();
        const b2Vec2 p(position.x / ppm, position.y / ppm);
        const float angle = static_cast<float>(component->rotation());
        if (finite(p) && std::isfinite(angle) && !body->GetWorld()->IsLocked()) {
            body->SetTransform(p, angle);
        }
    }
    registered.push_back(component);
}

void zr_Collision::unregisterComponent(zr_CollisionComponent* component) {
    auto found = std::find(registered.begin(), registered.end(), component);
    if (found != registered.end()) {
        registered.erase(found);
    }
}

void zr_Collision::processPending() {
    // Swapped out first: nothing called here may add to the queues, but the
    // queues must be empty afterwards whatever happens.
    std::vector<zr_CollisionComponent*> removals;
    std::vector<zr_CollisionComponent*> registrations;
    removals.swap(pendingRemovals);
    registrations.swap(pendingRegistrations);
    // Removals run before registrations, so a component removed and then added again before this
    // update ends up registered.
    for (zr_CollisionComponent* component : removals) {
        unregisterComponent(component);
    }
    std::erase(registered, nullptr);
    for (zr_CollisionComponent* component : registrations) {
        registerComponent(component);
    }
}

b2World* zr_Collision::createWorld(std::int32_t id) {
    if (worlds.count(id) != 0) {
        ZR_LOG(5, tag, "Can not create world '%d' because it already does exist.", id);
        return nullptr;
    }
    return makeWorld(id, b2Vec2(0.0f, 0.0f));
}

void zr_Collision::destroyWorld(std::int32_t id) {
    auto found = worlds.find(id);
    if (found == worlds.end()) {
        ZR_LOG(4, tag, "Can not destroy world '%d' because it does not exist.", id);
        return;
    }
    b2World* world = found->second.get();
    // A contact handler runs inside Step, where freeing the world would pull it from under the
    // solver.
    if (world->IsLocked()) {
        ZR_LOG(2, tag, "Can not destroy world '%d' because it is locked.", id);
        return;
    }
    world->SetContactListener(nullptr);
    world->SetDebugDraw(nullptr);
    // Box2D would free the bodies without a word: their records and the
    // components' body pointers would be left dangling.
    destroyAllBodies(world);
    std::erase_if(deferredBodies, [id](const auto& entry) { return entry.first == id; });
    worlds.erase(found);
}

b2World* zr_Collision::getWorld(std::int32_t id) const {
    auto found = worlds.find(id);
    return found == worlds.end() ? nullptr : found->second.get();
}

// Metres per second squared, not scene units. Box2D does not wake sleeping bodies for a new
// gravity.
void zr_Collision::setGravity(b2Vec2 gravity, std::int32_t id) {
    if (b2World* world = getWorld(id)) {
        world->SetGravity(gravity);
    } else {
        ZR_LOG(3, tag, "Can not set gravity because world '%d' does not exist", id);
    }
}

void zr_Collision::rayCast(b2RayCastCallback* callback, b2Vec2 from, b2Vec2 to, std::int32_t id) {
    b2World* world = getWorld(id);
    if (!world) {
        ZR_LOG(4, tag, "Can not cast ray because world '%d' does not exist", id);
        return;
    }
    // Box2D asserts that a ray has length. The squared length is tested, so points so close that
    // the square underflows to 0 are refused too.
    if (!finite(from) || !finite(to) || (to - from).LengthSquared() <= 0.0f) {
        ZR_LOG(3, tag, "Can not cast a ray of no length or with points that are not finite.");
        return;
    }
    world->RayCast(callback, from, to);
}

void zr_Collision::queryAABB(b2QueryCallback* callback, float upperX, float upperY, float lowerX, float lowerY,
                             std::int32_t id) {
    b2AABB box;
    box.upperBound.Set(upperX, upperY);
    box.lowerBound.Set(lowerX, lowerY);
    if (!box.IsValid()) {
        ZR_LOG(3, tag, "Bounding box is not valid.");
    }
    if (b2World* world = getWorld(id)) {
        world->QueryAABB(callback, box);
    }
}

// On a null result the record in the user data is not deleted here and stays with the caller. On
// success it belongs to the body until destroyBodyNow deletes it.
b2Body* zr_Collision::createBody(const b2BodyDef& definition, std::int32_t id) {
    if (definition.userData.pointer == 0) {
        ZR_LOG(4, tag, "Creating body without user data.");
    }
    b2World* world = getWorld(id);
    if (!world) {
        ZR_LOG(2, tag, "Can not create body because world '%d' does not exist", id);
        return nullptr;
    }
    if (world->IsLocked()) {
        ZR_LOG(2, tag, "Can not create body because world is locked.");
        return nullptr;
    }
    const bool valid = finite(definition.position) && finite(definition.linearVelocity) &&
                       std::isfinite(definition.angle) && std::isfinite(definition.angularVelocity) &&
                       std::isfinite(definition.linearDamping) && definition.linearDamping >= 0.0f &&
                       std::isfinite(definition.angularDamping) && definition.angularDamping >= 0.0f &&
                       std::isfinite(definition.gravityScale);
    if (!valid) {
        ZR_LOG(2, tag, "Can not create body from values that are not finite or negative damping.");
        return nullptr;
    }
    return world->CreateBody(&definition);
}

void zr_Collision::destroyBody(b2Body* body, std::int32_t id) {
    b2World* world = getWorld(id);
    if (!world) {
        ZR_LOG(3, tag, "Can not destroy body because world '%d' does not exist", id);
        return;
    }
    if (!body) {
        ZR_LOG(2, tag, "Body is null..");
        return;
    }
    // Box2D would unlink the body from the wrong world's list, and the lock test below would ask
    // the wrong world.
    if (body->GetWorld() != world) {
        ZR_LOG(2, tag, "Can not destroy body because it is not part of world '%d'.", id);
        return;
    }
    if (world->IsLocked()) {
        ZR_LOG(2, tag, "Destroying body after the step because world is locked.");
        // Cut off now, because the component may be deleted before the step ends.
        orphan(body);
        deferredBodies.emplace_back(id, body);
        return;
    }
    destroyBodyNow(world, body);
}

// The record is read before DestroyBody frees the body and deleted after it, because ending the
// contacts sends messages whose handlers may still read it.
void zr_Collision::destroyBodyNow(b2World* world, b2Body* body) {
    zr_BodyData* data = bodyData(body);
    if (!data) {
        ZR_LOG(4, tag, "Deleting Body without user data.");
    }
    std::erase_if(deferredBodies, [body](const auto& entry) { return entry.second == body; });
    world->DestroyBody(body);
    delete data;
}

void zr_Collision::destroyDeferredBodies(std::int32_t id, b2World* world) {
    if (deferredBodies.empty()) {
        return;
    }
    // Collected first, because destroyBodyNow erases from deferredBodies, which would invalidate
    // this loop's iterators.
    std::vector<b2Body*> due;
    for (const auto& [worldId, body] : deferredBodies) {
        if (worldId == id) {
            due.push_back(body);
        }
    }
    for (b2Body* body : due) {
        destroyBodyNow(world, body);
    }
}

// Both bodies in the definition must live in the world with this id. A refused joint is not queued
// for later.
b2Joint* zr_Collision::createJoint(const b2JointDef& definition, std::int32_t id) {
    b2World* world = getWorld(id);
    if (!world) {
        ZR_LOG(2, tag, "Can not create joint because world '%d' does not exist", id);
        return nullptr;
    }
    if (world->IsLocked()) {
        ZR_LOG(2, tag, "Can not create joint because world is locked.");
        return nullptr;
    }
    return world->CreateJoint(&definition);
}

// Box2D destroys a joint together with either of its bodies, so a pointer kept past that must not
// be passed in. A call refused by a locked world has to be made again after the step.
void zr_Collision::destroyJoint(b2Joint* joint, std::int32_t id) {
    b2World* world = getWorld(id);
    if (!world) {
        ZR_LOG(2, tag, "Can not destroy joint because world '%d' does not exist", id);
        return;
    }
    if (world->IsLocked()) {
        ZR_LOG(2, tag, "Can not destroy joint because world is locked.");
        return;
    }
    world->DestroyJoint(joint);
}

// On success the record passes to the fixture, and SayGoodbye deletes it with the body. On a null
// result it is not freed here and stays the caller's.
b2Fixture* zr_Collision::createFixture(b2Body* body, const b2FixtureDef& definition) {
    auto* data = reinterpret_cast<zr_FixtureData*>(definition.userData.pointer);
    if (data && data->component) {
        ZR_LOG(6, tag, "Creating fixture for component '%s'.", data->component->getType().c_str());
    }
    if (!body) {
        ZR_LOG(3, tag, "Body can not be null.");
        return nullptr;
    }
    if (!data) {
        ZR_LOG(3, tag, "User data can not be null.");
        return nullptr;
    }
    if (body->GetWorld()->IsLocked()) {
        ZR_LOG(2, tag, "Can not create fixture because world is locked.");
        return nullptr;
    }
    // Density times area gives the mass, so a negative or NaN value would upset the solver.
    if (!std::isfinite(definition.density) || definition.density < 0.0f) {
        ZR_LOG(3, tag, "Can not create fixture with density %f.", static_cast<double>(definition.density));
        return nullptr;
    }
    b2Fixture* fixture = body->CreateFixture(&definition);
    data->fixture = fixture;
    return fixture;
}
