/*
 * Ties one Box2D body to an entity through the property "b2body" and drives it by messages. init()
 * fetches the property records that the accessors read, so it has to run before registration.
 * registerComponent() subscribes and then creates the body, whose creation message leads back
 * through onMessage() to the kind's createFixtures(). Kinds build fixtures from
 * fixtureDefinition(), newFixtureData() and addFixture(), which together settle defaults, tags and
 * ownership.
 */
#include "zr_collision/src/components/zr_collision_component.h"

#include "zr_collision/src/components/zr_property_access.h"
#include "zr_collision/src/zr_body_data.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"


namespace {

constexpr const char* tag = "ZR_COLLISION";
using zr_PropertyAccess::bound;
using zr_PropertyAccess::number;

// The messages every collision component answers, in the order it listens.
constexpr std::int32_t physicsMessages[] = {
    ZR_MESSAGE_ENTITY_DELETED,     ZR_MESSAGE_COLLISION_BODY_CREATED, ZR_MESSAGE_APPLY_IMPULSE,
    ZR_MESSAGE_APPLY_FORCE,        ZR_MESSAGE_SET_COLLISION_MASK,     ZR_MESSAGE_SET_COLLISION_CATEGORY,
    ZR_MESSAGE_SET_BODY_ACTIVE,
};

// An argument that is present but unset counts as missing, so callers have one null case to
// handle.
const zr_PropertyValue* argument(const zr_Message& message, zr_StringHash key) {
    const zr_MessageArgument* found = message.findArgument(key);
    return found && found->value.set ? &found->value : nullptr;
}

// A missing or wrongly typed argument gives the zero vector, so the push has no strength.
b2Vec2 vectorArgument(const zr_Message& message, zr_StringHash key) {
    const zr_PropertyValue* value = argument(message, key);
    if (!value || value->type != ZR_TYPE_VECTOR2) {
        return b2Vec2(0.0f, 0.0f);
    }
    const zr_Vector2& v = value->getValue<zr_Vector2>();
    return b2Vec2(v.x, v.y);
}

// Only the low 16 bits survive, as Box2D filters are 16 bits wide: 0x10002 becomes 0x0002. Without
// a usable integer, all bits are set.
std::uint16_t bitsArgument(const zr_Message& message) {
    const zr_PropertyValue* value = argument(message, "data");
    if (value && value->type == ZR_TYPE_INT) {
        return static_cast<std::uint16_t>(value->getValue<std::int32_t>());
    }
    if (value && value->type == ZR_TYPE_UINT) {
        return static_cast<std::uint16_t>(value->getValue<std::uint32_t>());
    }
    return 0xFFFF;
}

} // namespace

std::string zr_CollisionComponent::getType() {
    return "zr_CollisionComponent";
}

void zr_CollisionComponent::update() {}

void zr_CollisionComponent::init() {
    ZR_ASSERT("ZR_COLLISION_COMPONENT", entity->hasProperty("position"), "Property 'position' is missing");
    bodyRecord = &entity->getProperty("b2body");
    positionRecord = &entity->getProperty("position");
    velocityRecord = &entity->getProperty("velocity");
    rotationRecord = &entity->getProperty("rotation");
    disabledRecord = &entity->getProperty("collision_disabled");
    bound(*bodyRecord, static_cast<void*>(nullptr));
    bound(*positionRecord, zr_Vector3{0, 0, 0});
    entity->bindProperty("scale", zr_Vector2{1, 1});
    bound(*velocityRecord, zr_Vector2{0, 0});
    bound(*rotationRecord, 0.0);
    number<std::uint32_t>(*entity, "collision_mask", 0xFFFF);
    number<std::uint32_t>(*entity, "collision_category", 1);
    entity->bindProperty("grounded", false);
    bound(*disabledRecord, false);
}

// Also null before init(), when there is no record to read yet.
b2Body* zr_CollisionComponent::getBody() {
    return bodyRecord ? static_cast<b2Body*>(bound(*bodyRecord, static_cast<void*>(nullptr))) : nullptr;
}

// Clears the property only; destroying the body is left to the caller.
void zr_CollisionComponent::forgetBody() {
    bound(*bodyRecord, static_cast<void*>(nullptr)) = nullptr;
}

zr_Vector3& zr_CollisionComponent::position() {
    return bound(*positionRecord, zr_Vector3{0, 0, 0});
}

zr_Vector2& zr_CollisionComponent::velocity() {
    return bound(*velocityRecord, zr_Vector2{0, 0});
}

double& zr_CollisionComponent::rotation() {
    return bound(*rotationRecord, 0.0);
}

bool zr_CollisionComponent::collisionDisabled() {
    return bound(*disabledRecord, false);
}

void zr_CollisionComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
    zr_Collision::instance->addComponent(this);
    // Listening starts before createRootBody(), because that sends the message on which the
    // fixtures are made.
    for (std::int32_t id : physicsMessages) {
        entity->listen(id, this);
    }
    createRootBody();
}

void zr_CollisionComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
    zr_Collision::instance->removeComponent(this);
    for (std::int32_t id : physicsMessages) {
        entity->unlisten(id, this);
    }
    destroyRootBody();
}

void zr_CollisionComponent::createRootBody() {
    ZR_LOG(6, tag, "Creating root body");
    // An existing body is kept, so a repeated call neither replaces it nor sends the message
    // again.
    if (getBody()) {
        return;
    }
    const float ppm = zr_Collision::currentPixelPerMeter();
    const zr_Vector3& p = position();
    b2BodyDef definition;
    const std::int32_t type = number<std::int32_t>(*entity, "b2body_type", 2);
    // 0 is static and 1 kinematic; every other number, the default 2 included, gives a dynamic
    // body.
    definition.type = type == 0 ? b2_staticBody : type == 1 ? b2_kinematicBody : b2_dynamicBody;
    // Box2D works in metres: at 50 pixels per metre, a position of (100, 25) becomes (2, 0.5).
    definition.position.Set(p.x / ppm, p.y / ppm);
    definition.angle = static_cast<float>(rotation());
    definition.fixedRotation = number<bool>(*entity, "b2body_fixed_rotation", true);
    definition.linearDamping = static_cast<float>(number<double>(*entity, "b2body_linear_damping", 0.01));
    definition.angularDamping = static_cast<float>(number<double>(*entity, "b2body_angular_damping", 0.01));
    definition.gravityScale = static_cast<float>(number<double>(*entity, "b2body_gravity_scale", 1.0));
    definition.allowSleep = true;
    definition.awake = true;
    definition.enabled = true;
    definition.bullet = false;
    worldId = number<std::int32_t>(*entity, "b2_world", 0);
    // The body carries this record in its user data. If the world refuses the body, nothing else
    // holds the record, so it is freed below.
    auto* data = new zr_BodyData(this, entity, static_cast<std::int32_t>(zr_StringHash("root").GetHash()));
    definition.userData.pointer = reinterpret_cast<std::uintptr_t>(data);
    b2Body* body = zr_Collision::instance->createBody(definition, worldId);
    if (!body) {
        delete data;
        return;
    }
    // Stored before the message goes out: onMessage() and the kinds' createFixtures() return at
    // once while getBody() is null.
    bound(*bodyRecord, static_cast<void*>(nullptr)) = body;
    body->SetSleepingAllowed(true);
    ZR_LOG(7, tag, "Sending message 'ZR_MESSAGE_COLLISION_BODY_CREATED' to entity '%s'", entity->getType().c_str());
    sendToEntity(zr_Message(ZR_MESSAGE_COLLISION_BODY_CREATED, false));
}

void zr_CollisionComponent::destroyRootBody() {
    if (b2Body* body = getBody()) {
        // The property is cleared first, so getBody() no longer hands out the body while it is
        // being destroyed. It also makes a second call harmless, as when the entity's deletion is
        // followed by a detach. `worldId` is the world used at creation, even if "b2_world" has
        // changed since.
        forgetBody();
        zr_Collision::instance->destroyBody(body, worldId);
    }
}

void zr_CollisionComponent::onMessage(const zr_Message& message) {
    b2Body* body = getBody();
    // Without a body every message is dropped, and the cases below may use `body` unchecked.
    if (!body) {
        return;
    }
    switch (message.id) {
    case ZR_MESSAGE_ENTITY_DELETED:
        destroyRootBody();
        break;
    case ZR_MESSAGE_APPLY_IMPULSE:
        if (body->GetType() == b2_dynamicBody) {
            // `true` wakes a sleeping body, which would otherwise not react to the impulse.
            body->ApplyLinearImpulseToCenter(vectorArgument(message, "impulse"), true);
        }
        break;
    case ZR_MESSAGE_APPLY_FORCE:
        if (body->GetType() == b2_dynamicBody) {
            body->ApplyForceToCenter(vectorArgument(message, "impulse"), true);
        }
        break;
    case ZR_MESSAGE_SET_COLLISION_MASK:
        setFilterBits(true, bitsArgument(message));
        break;
    case ZR_MESSAGE_SET_COLLISION_CATEGORY:
        setFilterBits(false, bitsArgument(message));
        break;
    case ZR_MESSAGE_SET_BODY_ACTIVE: {
        const zr_PropertyValue* value = argument(message, "data");
        // A missing or non-boolean argument means active.
        const bool active = value && value->type == ZR_TYPE_BOOL ? value->getValue<bool>() : true;
        if (body->GetWorld()->IsLocked()) {
            // Box2D aborts on this inside a step; the next update sets the
            // flag from "collision_disabled" anyway.
            ZR_LOG(2, tag, "Can not change the active flag because world is locked.");
        } else {
            body->SetEnabled(active);
        }
        break;
    }
    case ZR_MESSAGE_COLLISION_BODY_CREATED:
        createFixtures();
        break;
    default:
        break;
    }
}

// Box2D keeps filters per fixture, so each one on the body is rewritten, and only the chosen half
// of its filter changes. The properties "collision_mask" and "collision_category" stay as they
// were, so a fixture made later starts from those. Needs a body; onMessage() has checked for one.
void zr_CollisionComponent::setFilterBits(bool mask, std::uint16_t bits) {
    for (b2Fixture* fixture = getBody()->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        b2Filter filter = fixture->GetFilterData();
        (mask ? filter.maskBits : filter.categoryBits) = bits;
        fixture->SetFilterData(filter);
    }
}

void zr_CollisionComponent::createFixtures() {}

// Each value comes from the entity if set there, otherwise from the kind's defaults. The shape and
// user data are still empty; addFixture() fills them in.
b2FixtureDef zr_CollisionComponent::fixtureDefinition(const zr_FixtureDefaults& defaults) {
    b2FixtureDef definition;
    definition.friction = static_cast<float>(number<double>(*entity, "b2fixture_friction", defaults.friction));
    definition.restitution =
        static_cast<float>(number<double>(*entity, "b2fixture_restitution", defaults.restitution));
    definition.density = static_cast<float>(number<double>(*entity, "b2fixture_density", defaults.density));
    definition.isSensor = number<bool>(*entity, "b2fixture_sensor", defaults.sensor);
    definition.filter.categoryBits = static_cast<std::uint16_t>(number<std::uint32_t>(*entity, "collision_category", 1));
    definition.filter.maskBits = static_cast<std::uint16_t>(number<std::uint32_t>(*entity, "collision_mask", 0xFFFF));
    // Group 0 leaves the decision to the category and mask bits.
    definition.filter.groupIndex = 0;
    return definition;
}

// The caller owns the record until it is passed to addFixture(). The tag is stored as a hash, not
// as text.
zr_FixtureData* zr_CollisionComponent::newFixtureData(const char* tagName) {
    return new zr_FixtureData(this, entity, static_cast<std::int32_t>(zr_StringHash(tagName).GetHash()));
}

// Takes the definition by value, so a kind can reuse its own for several fixtures. Box2D clones
// the shape, which may therefore be a local of the caller. After a null result `data` has been
// freed, and a caller that kept the pointer must drop it.
b2Fixture* zr_CollisionComponent::addFixture(b2FixtureDef definition, const b2Shape& shape, zr_FixtureData* data) {
    definition.shape = &shape;
    definition.userData.pointer = reinterpret_cast<std::uintptr_t>(data);
    b2Fixture* fixture = zr_Collision::instance->createFixture(getBody(), definition);
    if (!fixture) {
        delete data;
    }
    return fixture;
}
