/*
 * Moves patrolling enemies by pushing a dynamic Box2D body that sits on their skeleton entity. The
 * constructor sets up that body and subscribes to its contacts, and derived classes then call
 * finishBuilding for size, place and animation. Each step pushes the body along direction, reads
 * its position back and corrects direction at the patrol's ends, while contact messages flip
 * direction at walls. Without a skeleton entity there is no body, and movement and drawing are
 * skipped.
 */
#include "objects/moving_enemy.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// Faster than this, a walking enemy gets no push.
constexpr double cruiseSpeed = 100.0;
// A contact normal leaning further than this from the vertical is a wall.
constexpr double wallNormal = 0.75;

// Returns a reference into the entity's own record, so callers can write through it. An unset
// property is first given the passed value, so the read has something to return.
template <class T>
T& property(zr_Entity& entity, const char* key, const T& zero) {
    zr_PropertyValue& record = entity.getProperty(key);
    if (!record.set) {
        record.setValue(zero);
    }
    return record.getValue<T>();
}

} // namespace

MovingEnemy::MovingEnemy(const std::string& kind, const std::string& variant, std::int32_t px, std::int32_t py,
                         std::int32_t patrol, bool floats)
    : SpineEntity(kind, variant, 1, 0, 0, 32, 32, 1.0, 50.0) {
    range = patrol;
    startX = px;
    startY = py;
    direction = patrol < 0 ? -1 : 1;
    playsTurnAnimation = false;
    floating = floats;
    solid = false;
    destructible = true;
    setPosition(px, py);
    if (!engineEntity) {
        return;
    }
    zr_PropertyMap properties;
    properties["vertices"] = zr_PropertyValue(collisionOutline());
    properties["b2body_type"] = zr_PropertyValue(std::int32_t{2});
    // The mask joins bits 0x8000 and 0x1000; the latter is the category of a lock's body.
    properties["collision_mask"] = zr_PropertyValue(std::uint32_t{0x9000});
    properties["collision_category"] = zr_PropertyValue(std::uint32_t{0x100});
    properties["b2body_linear_damping"] = zr_PropertyValue(static_cast<double>(floating ? 0.9f : 0.01f));
    properties["b2fixture_friction"] = zr_PropertyValue(static_cast<double>(0.3f));
    properties["b2body_gravity_scale"] = zr_PropertyValue(floating ? 0.0 : 1.0);
    if (zr_EntityFactory::instance) {
        zr_EntityFactory::instance->setupEntity("zr_collision", engineEntity, properties, nullptr);
    }
    // Paired with the unlisten in the destructor, so that the entity does not keep a listener that
    // is gone.
    engineEntity->listen(ZR_MESSAGE_CONTACT_BEGIN, this);
}

MovingEnemy::~MovingEnemy() {
    if (engineEntity) {
        engineEntity->unlisten(ZR_MESSAGE_CONTACT_BEGIN, this);
    }
}

void MovingEnemy::finishBuilding(std::int32_t w, std::int32_t h, std::int32_t px, std::int32_t py,
                                 const std::string& animation) {
    setSize(w, h);
    setPosition(px, py);
    if (engineEntity) {
        // The body stays where it was made: the skeleton follows it from the
        // first physics update on, and the body joins the world at the
        // skeleton's place.
        zr_Vector3& position = property(*engineEntity, "position", zr_Vector3{});
        position.x = static_cast<float>(startX + 16);
        position.y = static_cast<float>(startY + 32);
        playAnimation(animation, true);
    }
}

zr_Vector2List MovingEnemy::collisionOutline() const {
    return {{-70.0f, 0.0f}, {-70.0f, -50.0f}, {70.0f, -50.0f}, {70.0f, 0.0f}};
}

// The caller must have checked engineEntity. Impulse and force messages both carry their vector
// under the name "impulse".
void MovingEnemy::push(std::int32_t messageId, float px, float py) {
    zr_Message message(messageId, false);
    message.addArgument("impulse", zr_PropertyValue(zr_Vector2{px, py}));
    engineEntity->sendMessage(message);
}

void MovingEnemy::step() {
    if (map && !map->collidesWith(*this)) {
        removeFlag = true;
    }
    SpineEntity::step();
    if (!engineEntity) {
        return;
    }
    const double vx = property(*engineEntity, "velocity", zr_Vector2{}).x;
    if (floating) {
        // A floating enemy is also pushed while it drifts the wrong way: with direction 1 and vx
        // -150 the product is negative, so it brakes at once. A walking enemy at that speed gets
        // no push until it has slowed below 100.
        if (std::abs(vx) < cruiseSpeed || vx * direction < 0.0) {
            push(ZR_MESSAGE_APPLY_IMPULSE, static_cast<float>(direction) * 0.4f, 0.0f);
        }
    } else if (std::abs(vx) < cruiseSpeed) {
        push(ZR_MESSAGE_APPLY_FORCE, static_cast<float>(direction) * 80.0f, 0.0f);
    }
    const zr_Vector3 position = property(*engineEntity, "position", zr_Vector3{});
    // The body's position is the enemy's bottom centre, x and y its top-left corner: a body at
    // (200, 300) with size 100 x 100 gives (150, 200).
    Entity::setPosition(position.x - width / 2.0, position.y - height);

    // With startX 100, a range of 200 turns the enemy left beyond 300 and right below 100; a range
    // of -200 turns it right below -100 and left above 100. Direction is set, not flipped, so
    // staying outside for several steps does not make it waver.
    if (range > 0) {
        if (static_cast<std::int32_t>(x) - startX > range) {
            direction = -1;
            turn();
        }
        if (static_cast<std::int32_t>(x) < startX) {
            direction = 1;
            turn();
        }
    } else if (range < 0) {
        if (static_cast<std::int32_t>(x) - startX < range) {
            direction = 1;
            turn();
        }
        if (static_cast<std::int32_t>(x) > startX) {
            direction = -1;
            turn();
        }
    }
}

void MovingEnemy::turn() {
    if (!playsTurnAnimation || !engineEntity) {
        return;
    }
    zr_Message message(ZR_MESSAGE_PLAY_ANIMATION, false);
    message.addArgument("speed", zr_PropertyValue(1.0));
    message.addArgument("loop", zr_PropertyValue(true));
    message.addArgument("flip_x", zr_PropertyValue(static_cast<double>(direction)));
    engineEntity->sendMessage(message);
}

void MovingEnemy::draw() {
    if (!engineEntity) {
        return;
    }
    const double vx = property(*engineEntity, "velocity", zr_Vector2{}).x;
    zr_Vector2& scale = property(*engineEntity, "scale", zr_Vector2{});
    double s = scale.x;
    // At vx 200 the scale drops by 0.1 per draw until it reaches -1, at vx -200 it climbs to 1.
    // Below cruise speed it grows by a tenth of itself, 0.5 to 0.55, so a half-finished swing ends
    // on the side it is on.
    s = std::abs(vx) < cruiseSpeed ? s + s / 10.0 : s - vx / 2000.0;
    scale.x = static_cast<float>(std::clamp(s, -1.0, 1.0));
}

void MovingEnemy::trigger(std::int32_t value) {
    range = value;
}

void MovingEnemy::onCollision(Quenvik* creature) {
    if (creature && creature->typeName() != "wheelie") {
        creature->die();
    }
}

void MovingEnemy::onMessage(const zr_Message& message) {
    SpineEntity::onMessage(message);
    if (message.id != ZR_MESSAGE_CONTACT_BEGIN) {
        return;
    }
    const zr_MessageArgument* argument = message.findArgument("contact");
    // The cast below relies on the argument holding a plain pointer, so a missing, unset or
    // differently typed one is dropped.
    if (argument == nullptr || !argument->value.set || argument->value.type != ZR_TYPE_VOID) {
        return;
    }
    auto* contact = static_cast<b2Contact*>(argument->value.getValue<void*>());
    if (contact == nullptr) {
        return;
    }
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    b2Vec2 normal = manifold.normal;
    normal.Normalize();
    // Only the size of x counts, because Box2D points the normal from the first fixture to the
    // second and the enemy may be either. A normal of (0.8, 0.6) turns the enemy, (0.6, 0.8)
    // counts as ground.
    if (std::abs(normal.x) > wallNormal) {
        direction = -direction;
        turn();
    }
}
