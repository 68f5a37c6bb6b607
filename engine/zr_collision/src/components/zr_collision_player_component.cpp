/*
 * Gives a creature a solid circle and a foot sensor, and tunes friction and damping from what they
 * touch. createFixtures() stores the user records of both fixtures, and update() walks the contact
 * lists in them at each step. onContactBegin() reacts to a new contact straight away, before
 * update() next sets the friction of the listed contacts. When the body goes, forgetBody() drops
 * both records and update() does nothing.
 */
#include "zr_collision/src/components/zr_collision_player_component.h"

#include "zr_collision/src/components/zr_property_access.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_input/src/zr_input.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <cmath>

namespace {

using zr_PropertyAccess::number;

// 0.8 as the single-precision value the fixture takes, widened.
constexpr double playerFriction = static_cast<double>(0.8f);
constexpr zr_FixtureDefaults playerDefaults{playerFriction, 0.0, 5.0, false};
constexpr float crushImpulse = 100.0f;
constexpr float groundedDamping = 0.01f;
constexpr float airborneDamping = 0.9f;
constexpr float wallFriction = 0.01f;
// Compared with the sideways part of a unit normal: above 0.75 the surface is steeper than about
// 49 degrees and counts as a wall.
constexpr float wallNormal = 0.75f;
constexpr float sensorRadius = 0.1f;

// The type is checked because the value is read as a raw pointer; anything else gives null.
void* pointerArgument(const zr_Message& message, zr_StringHash key) {
    const zr_MessageArgument* found = message.findArgument(key);
    if (!found || !found->value.set || found->value.type != ZR_TYPE_VOID) {
        return nullptr;
    }
    return found->value.getValue<void*>();
}

// Contacts of sensors touch without manifold points, so the count is tested before points[0] or
// the normal is used.
bool touchingWithPoints(b2Contact* contact) {
    return contact->IsTouching() && contact->GetManifold()->pointCount > 0;
}

} // namespace

std::string zr_CollisionPlayerComponent::getType() {
    return "zr_CollisionPlayerComponent";
}

void zr_CollisionPlayerComponent::init() {
    zr_CollisionComponent::init();
    // Creates the friction property already here, so it exists before the fixtures are made.
    number<double>(*entity, "b2fixture_friction", playerFriction);
}

void zr_CollisionPlayerComponent::registerListeners() {
    entity->listen(ZR_MESSAGE_CONTACT_BEGIN, this);
}

void zr_CollisionPlayerComponent::unregisterListeners() {
    entity->unlisten(ZR_MESSAGE_CONTACT_BEGIN, this);
}

// Reached through the virtual call in the base's destroyRootBody() too. The records belong to
// fixtures that vanish with the body, so keeping the pointers would leave them dangling.
void zr_CollisionPlayerComponent::forgetBody() {
    zr_CollisionComponent::forgetBody();
    sensorData = nullptr;
    playerData = nullptr;
}

void zr_CollisionPlayerComponent::createFixtures() {
    if (!getBody()) {
        return;
    }
    // Already in metres, so it is not divided by the pixels per metre.
    const float radius = static_cast<float>(number<double>(*entity, "collision_size", 0.3));
    std::string problem;
    if (!zr_ShapeCheck::circle(radius, problem)) {
        ZR_LOG(3, "ZR_COLLISION", "Skipping the player body of entity '%s': %s.", entity->getType().c_str(),
               problem.c_str());
        return;
    }
    b2FixtureDef definition = fixtureDefinition(playerDefaults);

    b2CircleShape body;
    body.m_radius = radius;
    // With the default radius 0.3 the centre is at y = -0.3 and the circle spans -0.6 to 0.
    body.m_p.Set(0.0f, -radius); // the lowest point is the body's origin
    playerData = newFixtureData("player");
    if (!addFixture(definition, body, playerData)) {
        // addFixture() has already freed the refused record.
        playerData = nullptr;
    }

    b2CircleShape foot;
    foot.m_radius = sensorRadius;
    foot.m_p.Set(0.0f, 0.0f);
    // The foot shares friction, density and filter with the body circle. Centred on the origin, it
    // reaches 0.1 m past the circle's lowest point, so it notices ground just below.
    definition.isSensor = true;
    sensorData = newFixtureData("sensor");
    if (!addFixture(definition, foot, sensorData)) {
        sensorData = nullptr;
    }
}

void zr_CollisionPlayerComponent::update() {
    b2Body* body = getBody();
    if (!body || !playerData || !sensorData) {
        return;
    }
    for (b2Contact* contact : playerData->contacts) {
        // "crushed" is only ever set here; clearing it is up to whoever reads it.
        if (touchingWithPoints(contact) && std::fabs(contact->GetManifold()->points[0].normalImpulse) > crushImpulse) {
            zr_PropertyAccess::bound(entity->getProperty("crushed"), false) = true;
        }
    }
    bool grounded = false;
    for (b2Contact* contact : sensorData->contacts) {
        // One touching contact of the foot is enough.
        grounded = grounded || contact->IsTouching();
    }
    // Written in place: other components hold the storage.
    zr_PropertyAccess::bound(entity->getProperty("grounded"), false) = grounded;
    body->SetLinearDamping(grounded ? groundedDamping : airborneDamping);
    for (b2Contact* contact : playerData->contacts) {
        // On the ground the contact returns to Box2D's usual mix, the square root of the product:
        // 0.8 and 0.2 give 0.4. In the air it is 0, so pressing against a wall does not hold the
        // creature up.
        contact->SetFriction(grounded ? b2MixFriction(contact->GetFixtureA()->GetFriction(),
                                                      contact->GetFixtureB()->GetFriction())
                                      : 0.0f);
    }
}

void zr_CollisionPlayerComponent::onMessage(const zr_Message& message) {
    zr_CollisionComponent::onMessage(message);
    if (message.id == ZR_MESSAGE_CONTACT_BEGIN && getBody()) {
        onContactBegin(message);
    }
}

void zr_CollisionPlayerComponent::onContactBegin(const zr_Message& message) {
    auto* contact = static_cast<b2Contact*>(pointerArgument(message, "contact"));
    auto* other = static_cast<zr_FixtureData*>(pointerArgument(message, "other"));
    if (!contact || !other || !touchingWithPoints(contact)) {
        return;
    }
    // Read from the entity that was touched, so each floor can set its own value; 0.01 applies
    // when there is no entity.
    const double walkFriction = other->entity ? number<double>(*other->entity, "walk_friction", 0.01) : 0.01;
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    b2Vec2 normal = manifold.normal;
    if (normal.Length() >= b2_epsilon) {
        normal.Normalize();
    }
    // The normal points from fixture A to fixture B, and the creature may be either, so the sign
    // is ignored.
    if (std::fabs(normal.x) > wallNormal) {
        getBody()->SetLinearDamping(airborneDamping);
        contact->SetFriction(wallFriction);
    } else if (steering()) {
        contact->SetFriction(static_cast<float>(walkFriction));
    }
}

// Any non-zero value of the four left or right controls counts; without an input module nobody
// steers.
bool zr_CollisionPlayerComponent::steering() const {
    zr_Input* input = zr_Input::instance;
    if (!input) {
        return false;
    }
    for (int key : {zr_DPadRight, zr_DPadLeft, zr_sThumbLRight, zr_sThumbLLeft}) {
        if (input->getDown(key, 0) != 0.0) {
            return true;
        }
    }
    return false;
}
