/*
 * Moves, animates and judges one herd creature, with its physics body and skeleton living on a
 * separate engine entity that is driven by properties and messages. Steering and jumping send
 * forces and impulses to that entity; step() then copies position, velocity and ground contact
 * back, picks the matching animation and checks whether the creature has died. Membership of the
 * herd is the joined flag, which barks and the distance to the leaders change and which decides
 * between sleeping and taking part. Animation requests go through setAnimationState(), which drops
 * them once removeFlag is set, so death and rescue ask for their animation before they set it.
 */
#include "quenvik/quenvik.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include <box2d/box2d.h>

#include "camera/entity_constraint.h"
#include "collision/collision_player_component.h"
#include "game/game.h"
#include "game/global_random.h"
#include "game/player_input.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "object/collectable.h"
#include "object/one_shot_effect.h"
#include "objects/switch.h"
#include "progression/statistics.h"
#include "quenvik/quenvik_type.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_fixture_data.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"
#include "zr_property/zr_string_hash.h"
#include "zrspine/track_entry.h"
#include "math/saturating.h"

namespace {

constexpr const char* tag = "QUENVIK";

// The creature's body component.
using BodyComponent = CollisionPlayerComponent;

// Writes the value unless the property is set already: the first value wins.
template <class T>
void setIfUnset(zr_Entity& entity, const char* key, const T& value) {
    zr_PropertyValue& record = entity.getProperty(key);
    if (!record.set) {
        record.setValue(value);
    }
}

// Null stands both for a missing argument and for one without a value, so callers need a single
// test.
const zr_PropertyValue* argument(const zr_Message& message, const char* key) {
    const zr_MessageArgument* found = message.findArgument(key);
    return found && found->value.set ? &found->value : nullptr;
}

// The type is checked before the value is read as a pointer: an argument of another type gives
// null, just like a missing one.
void* pointerArgument(const zr_Message& message, const char* key) {
    const zr_PropertyValue* value = argument(message, key);
    return value && value->type == ZR_TYPE_VOID ? value->getValue<void*>() : nullptr;
}

zr_Message boneMessage(const char* bone, double x, double y) {
    return zr_Message(ZR_MESSAGE_SET_BONE, false)
        .addArgument("bone", zr_PropertyValue(bone))
        .addArgument("x", zr_PropertyValue(x))
        .addArgument("y", zr_PropertyValue(y));
}

zr_Message attachmentMessage(const char* slot, const std::string& attachment) {
    return zr_Message(ZR_MESSAGE_SET_ATTACHMENT, false)
        .addArgument("slot", zr_PropertyValue(slot))
        .addArgument("attachment", zr_PropertyValue(attachment));
}

// The record under the key, given the value first when it has none.
template <class T>
zr_PropertyValue& recordOr(zr_Entity& entity, const char* key, const T& value) {
    // The reference leads into the entity's own record, so callers can write through it or keep
    // its address. A record that is already set keeps its value, which lets step() read properties
    // this way without resetting what was stored there.
    zr_PropertyValue& record = entity.getProperty(key);
    if (!record.set) {
        record.setValue(value);
    }
    return record;
}

// list[rand() % size]; an empty list (none in the tables) gives no attachment.
std::string pick(const std::vector<std::string>& list) {
    if (list.empty()) {
        return "";
    }
    return list[static_cast<std::size_t>(std::rand()) % list.size()];
}

// Deletes a component taken off its entity. The entity manager keeps it in its
// update list until its next update, so it is handed to an entity queued for
// deletion, which the manager deletes in that update.
void retire(zr_Component* component) {
    auto* holder = new zr_Entity("zr_node");
    holder->setProperty("position", zr_PropertyValue(zr_Vector3{}));
    holder->addComponent(component);
    zr_EntityManager::instance->deleteEntity(holder);
}

} // namespace

Quenvik::Quenvik(QuenvikType& kind, Map* level, Statistics* stats, Soundmanager* soundmanager)
    : SpineEntity(kind.name, "", 0, 0, 0, 32, 64, 0.0, 40.0), type(&kind), map(level), statistics(stats),
      sounds(soundmanager) {
    SpineEntity::setPosition(0.0, 0.0);
    // The tables must be filled before setType(), which ends in setLeader() and looks the kind up
    // in them with at(). The body comes last, as buildBody() needs the skeleton entity that
    // setType() creates.
    fillSkinTables();
    setType(kind);
    spawned = false;
    spawnStarted = false;
    setScale(-0.5f, 0.5f);
    Entity::setSize(0, 0);
    lost = false;
    airborne = false;
    // Gives a step between 0.005 and just under 0.0075. Crossing the breathing range of 0.925 to
    // 1.075 therefore takes about 20 to 30 steps, and creatures do not breathe in time with each
    // other.
    breathStep = (std::rand() % 500 + 1000) / 200000.0;
    // The grace period does two jobs: a jump is still accepted shortly after the ground is left,
    // and chooseMotionState() holds back the jump and fall animations until it has run out.
    groundGraceTimer.setDuration(0.1);
    groundGraceTimer.start();
    autoJumpTimer.setDuration(0.1);
    jumpImpulseTimer.setDuration(0.03);
    jumpImpulseTimer.start();
    barkTimer.setDuration(1.5);
    barkTimer.start();
    buildBody();
}

// Lets go of whatever could still point to the creature: the carried item, the two effects, the
// message registrations and the map.
Quenvik::~Quenvik() {
    if (carried) {
        carried->drop(this);
    }
    // Each position record lies inside its effect entity, so the pointer to it has to be cleared
    // together with the pointer to the effect.
    for (auto [effect, record] : {std::pair{&sleepEffect, &sleepEffectPosition},
                                  std::pair{&outOfRadiusEffect, &outOfRadiusPosition}}) {
        if (*effect) {
            (*effect)->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        }
        *effect = nullptr;
        *record = nullptr;
    }
    // The skeleton entity outlives this object for a while, so the registrations must go now, or
    // it would send messages to a destroyed listener.
    listenOnSkeleton(false);
    if (map) {
        // No constraint outlives its creature or keeps a pointer to it.
        map->deleteConstraint(leaderConstraint);
        map->forgetObject(this);
    }
    // The body goes with the skeleton entity, which SpineEntity hands to the tree.
}

// Sets the collision properties and then adds the body component. Because setIfUnset() keeps the
// first value, the order matters: what a kind needs specially is written first, and the general
// values after it fill the gaps. Without a skeleton entity nothing happens.
void Quenvik::buildBody() {
    if (!engineEntity) {
        return;
    }
    zr_Entity& entity = *engineEntity;
    const std::string& name = type->name;
    if (name == "ghost") {
        // Differs from the general mask 0xFFFC in one more cleared bit, 0x1000.
        setIfUnset(entity, "collision_mask", std::uint32_t{0xEFFC});
        setIfUnset(entity, "b2fixture_density", 7.0);
    } else if (name == "wheelie") {
        setIfUnset(entity, "collision_mask", std::uint32_t{0xFFFE});
        setIfUnset(entity, "collision_category", std::uint32_t{0x8001});
        setIfUnset(entity, "b2fixture_density", 7.0);
    } else if (name == "fat") {
        // This kind gets no mask here, unlike the others. Its category 3 consists of the two
        // lowest bits, exactly those that the mask 0xFFFC leaves out.
        setIfUnset(entity, "collision_category", std::uint32_t{3});
        setIfUnset(entity, "b2fixture_density", 4.0);
    } else if (name == "small") {
        setIfUnset(entity, "collision_mask", std::uint32_t{0xFFFC});
        setIfUnset(entity, "b2fixture_density", 14.0);
    } else {
        setIfUnset(entity, "collision_mask", std::uint32_t{0xFFFC});
    }
    setIfUnset(entity, "b2fixture_restitution", 0.0);
    if (name == "dandrik") {
        // The value is rounded to single precision first and then stored as a double, so the
        // property has the same type for every kind.
        setIfUnset(entity, "b2fixture_friction", static_cast<double>(0.02f));
    } else if (name == "pogo") {
        setIfUnset(entity, "b2fixture_friction", 100000.0);
    } else if (name == "fat") {
        setIfUnset(entity, "b2fixture_friction", 5.0);
    } else {
        setIfUnset(entity, "b2fixture_friction", static_cast<double>(0.3f));
    }
    // Reaches the kinds that set no density above: "quenvik" gets 7.0 here, while "fat" keeps its
    // 4.0 and "small" its 14.0.
    setIfUnset(entity, "b2fixture_density", 7.0);
    setIfUnset(entity, "player.size", static_cast<double>(type->size));

    auto* component = new BodyComponent;
    bodyComponentId = component->id;
    entity.addComponent(component);
    hasBody = true;
    // The record's address is kept so that getBody() needs no lookup by name. It is asked for
    // after the component was added and filled with null only when unset, so a body stored by then
    // is not overwritten. The address is good for as long as the skeleton entity lives.
    bodyRecord = &entity.getProperty("b2body");
    if (!bodyRecord->set) {
        bodyRecord->setValue(static_cast<void*>(nullptr));
    }
}

// The component is taken off by its id and handed to retire() instead of being deleted here, since
// the entity manager may still have it in its update list.
void Quenvik::removeBody() {
    if (hasBody && engineEntity) {
        if (zr_Component* component = engineEntity->removeComponent(bodyComponentId)) {
            retire(component);
        }
    }
    hasBody = false;
}

// Null before a body was built and while the property holds no body, so callers must test the
// result.
b2Body* Quenvik::getBody() const {
    return bodyRecord && bodyRecord->set ? static_cast<b2Body*>(bodyRecord->getValue<void*>()) : nullptr;
}

// The list of messages follows from the current type and the two listensFor flags. A flag must
// therefore be set before the call that registers its messages, and registrations have to be
// removed while the type they were made under is still in place.
void Quenvik::listenOnSkeleton(bool on) {
    if (!engineEntity) {
        return;
    }
    std::vector<std::int32_t> ids = {ZR_MESSAGE_SPINE_SKELETON_CREATED};
    if (type->name == "dandrik") {
        ids.push_back(ZR_MESSAGE_CONTACT_BEGIN);
    }
    if (listensForSpawn) {
        ids.push_back(ZR_MESSAGE_ANIMATION_COMPLETE);
    }
    if (listensForRescue) {
        ids.push_back(ZR_MESSAGE_ANIMATION_EVENT);
        ids.push_back(ZR_MESSAGE_ANIMATION_END);
    }
    // Each registration once, however often this runs.
    for (const std::int32_t id : ids) {
        engineEntity->unlisten(id, this);
        if (on) {
            engineEntity->listen(id, this);
        }
    }
}

void Quenvik::setType(QuenvikType& kind) {
    // A body built before moves to the new skeleton entity with its place and velocity.
    const bool rebuild = hasBody && engineEntity;
    // Place, velocity and scale are copied out first, because the skeleton entity that holds them
    // is replaced below.
    zr_Vector3 bodyPosition;
    zr_Vector2 bodyVelocity;
    zr_Vector2 scale = getScale();
    if (rebuild) {
        bodyPosition = engineEntity->getProperty("position").getValue<zr_Vector3>();
        const zr_PropertyValue& v = engineEntity->getProperty("velocity");
        if (v.set && v.type == ZR_TYPE_VECTOR2) {
            bodyVelocity = v.getValue<zr_Vector2>();
        }
        removeBody();
    }
    // Runs before the type changes: with the new type already set, a former "dandrik" would not
    // have its contact message in the list and would stay registered for it.
    listenOnSkeleton(false);

    createSkeleton(kind.name, "");
    type = &kind;
    shape->offset = kind.collisionOffset;
    Entity::setSize(kind.collisionWidth, kind.collisionHeight);
    engineEntity->getProperty("collision_size").setValue(static_cast<double>(kind.size));

    if (rebuild) {
        engineEntity->getProperty("position").getValue<zr_Vector3>() = bodyPosition;
        engineEntity->getProperty("velocity").setValue(bodyVelocity);
        setScale(scale.x, scale.y);
        buildBody();
        if (b2Body* body = getBody()) {
            const float ppm = static_cast<float>(zr_Collision::instance->getPixelPerMeter());
            // The velocity property is in pixels per second and Box2D works in metres per second:
            // at 100 pixels a metre, 300 becomes 3. If the component has no body yet, the property
            // set above is all that carries the velocity over.
            body->SetLinearVelocity(b2Vec2(bodyVelocity.x / ppm, bodyVelocity.y / ppm));
        }
    }
    // The skins first: a kind without them throws, and must leave no listener behind.
    setLeader(leader);
    listenOnSkeleton(true);
}

std::string Quenvik::typeName() const {
    return type->name;
}

// Moves the collision shape alone; the physics body stays where it is. placeBody() moves both.
void Quenvik::syncBody() {
    shape->setPosition(x, y);
}

// Puts the creature at x and y from outside the simulation. Changing x and y alone would not last,
// since step() overwrites them from the position property.
void Quenvik::placeBody() {
    shape->setPosition(x, y);
    if (!engineEntity) {
        return;
    }
    zr_PropertyValue& record = recordOr(*engineEntity, "position", zr_Vector3{});
    zr_Vector3& position = record.getValue<zr_Vector3>();
    position.x = x;
    position.y = y;
    b2Body* body = getBody();
    // Box2D does not allow a transform to be set while its world is stepping, for example inside a
    // contact callback. In that case just the shape and the property change.
    if (body && zr_Collision::instance && !body->GetWorld()->IsLocked()) {
        const float ppm = static_cast<float>(zr_Collision::instance->getPixelPerMeter());
        body->SetTransform(b2Vec2(x / ppm, y / ppm), body->GetAngle());
        // A sleeping body is not simulated, so one moved into the air would hang there until
        // something woke it.
        body->SetAwake(true);
    }
}

void Quenvik::onEntityContact(Entity* /*object*/) {}

void Quenvik::onEntityContactLate(Entity* /*object*/) {}

// An effect that is not lasting is left to addOneShotEffect(). A lasting one is attached to the
// root and belongs to the caller, who must keep the pointer and end it with a delete message. A
// null layer leaves the layer property unset.
zr_Entity* Quenvik::addParticle(const std::string& name, const zr_Vector3& position, const std::uint32_t* layer,
                                bool lasting) {
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(position);
    properties["zr_particle.name"] = zr_PropertyValue(name);
    if (layer) {
        properties["zr_particle.layer"] = zr_PropertyValue(*layer);
    }
    if (!lasting) {
        return addOneShotEffect(std::move(properties));
    }
    zr_Entity* effect = zr_EntityFactory::instance->create("zr_particle", properties);
    zr_EntityManager::instance->getRoot()->addChild(effect);
    return effect;
}

void Quenvik::die() {
    // A creature already dying or rescued is counted once.
    if (removeFlag) {
        return;
    }
    if (carried) {
        carried->drop(this);
    }
    lost = true;
    if (statistics) {
        // The count stops at the end of its range instead of wrapping round.
        statistics->quenviks_killed = saturatingAdd(statistics->quenviks_killed, 1);
        statistics->achievements.notify(1);
    }
    if (sounds) {
        sounds->playSound(type->dieSound, 3);
    }
    const std::uint32_t layer = 2;
    addParticle("die", zr_Vector3{x, y, 50.0f}, &layer);
    // Must come before removeFlag is set, because setAnimationState() refuses every request after
    // that.
    setAnimationState(stateDie);
    removeFlag = true;
    // Death is finished at once, while a rescue waits for a message from its animation.
    finished = true;
    if (map) {
        map->deleteConstraint(leaderConstraint);
    }
    leaderConstraint = nullptr;
}

// Takes the creature out of play and starts its way into the goal, which lies dx and dy away from
// its position. Counting, scoring and the flags happen here, once; finished is set later by
// onMessage(), when the rescue animation reports back.
void Quenvik::rescue(double dx, double dy) {
    if (removeFlag) {
        return;
    }
    // The body goes first, so the physics no longer moves the creature while the animation carries
    // it.
    removeBody();
    if (sounds) {
        sounds->playSound(43, 3);
    }
    // The flag has to be set before listenOnSkeleton(), which otherwise leaves the event and end
    // messages out of its list.
    listensForRescue = true;
    listenOnSkeleton(true);
    flipX = -1.0;
    zr_Vector2 scale = getScale();
    scale.x = 0.5f;
    setScale(scale.x, scale.y);
    if (engineEntity) {
        const double sx = std::fabs(scale.x);
        // Bones are placed in the skeleton's unscaled space, so distances on the map are divided
        // by the scale. With dx 100, dy -50 and both scales at 0.5, rescue_point goes to -200, 100
        // and spawn_point to 200, 50.
        engineEntity->sendMessage(boneMessage("rescue_point", -dx / sx, -dy / sx));
        engineEntity->sendMessage(boneMessage("spawn_point", dx / scale.y, dy / scale.y + 150.0));
    }
    setAnimationState(stateRescue);
    // The carried item is not dropped as it is on death: it plays its own rescue animation and is
    // told when that ends.
    if (carried && carried->engineEntity) {
        SpineEntity& item = *carried;
        item.engineEntity->listen(ZR_MESSAGE_ANIMATION_END, &item);
        item.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_PLAY_ANIMATION, false)
                                           .addArgument("name", zr_PropertyValue("rescue"))
                                           .addArgument("loop", zr_PropertyValue(false)));
        addParticle("crown", zr_Vector3{item.x, item.y, 39.0f}, nullptr);
    }
    lost = true;
    if (statistics) {
        statistics->quenviks_saved = saturatingAdd(statistics->quenviks_saved, 1);
    }
    removeFlag = true;
    // Kept for the leader's burst, which onMessage() places at the goal and not at the creature.
    goalPosition = zr_Vector2{static_cast<float>(dx + x), static_cast<float>(dy + y)};
    if (map) {
        // A leader brings no points; its rescue is recorded in the map's leaderSaved flag instead.
        if (leader) {
            map->leaderSaved = true;
        } else {
            map->score = saturatingAdd(map->score, type->points);
        }
    }
    rescued = true;
}

void Quenvik::onMessage(const zr_Message& message) {
    switch (message.id) {
    case ZR_MESSAGE_DELETE_ENTITY:
        // The body goes with the skeleton entity.
        SpineEntity::onMessage(message);
        hasBody = false;
        bodyRecord = nullptr;
        return;
    case ZR_MESSAGE_SPINE_SKELETON_CREATED:
        // Attachments and animations may have been asked for before this skeleton existed, so both
        // are sent again.
        wearAttachments();
        replayAnimation();
        return;
    case ZR_MESSAGE_ANIMATION_COMPLETE:
        // Completion is also reported for other animations, so the state decides. Until spawned is
        // set, setAnimationState() lets nothing but the spawn request through.
        if (animationState == stateSpawn) {
            spawned = true;
        }
        return;
    case ZR_MESSAGE_ANIMATION_END:
        if (const auto* track = static_cast<const zrspine::TrackEntry*>(pointerArgument(message, "track"))) {
            // The fade lasts for what is left of the track: an end of 1.5 at time 1.0 gives 0.5,
            // which step() counts down in 30 steps.
            fadeTime = track->trackEnd - track->trackTime;
            fadeDuration = fadeTime;
        }
        return;
    case ZR_MESSAGE_CONTACT_BEGIN:
        if (auto* contact = static_cast<b2Contact*>(pointerArgument(message, "contact"))) {
            const double vy = velocity.y;
            // The bounce grows with the speed of the fall, y pointing down: 2000 gives 1.1, so the
            // ball gains speed, 1000 gives 0.8, and 600 or less gives 0.1. The velocity is the one
            // step() last read.
            contact->SetRestitution(vy > 1500.0 ? 1.1f : vy > 600.0 ? 0.8f : 0.1f);
        }
        return;
    default:
        // The rescue animation's event.
        if (removeFlag) {
            finished = true;
        }
        if (leader && rescued) {
            const std::uint32_t layer = 2;
            addParticle("bigburst", zr_Vector3{goalPosition.x, goalPosition.y, 50.0f}, &layer);
        }
        return;
    }
}

void Quenvik::step() {
    if (fadeTime >= 0.0) {
        // Counts on 60 steps a second. Halfway through, at 0.25 of 0.5, alpha is 127. The last
        // step can take the time below zero, so a negative alpha is replaced by 0 before the
        // conversion to unsigned.
        fadeTime -= 1.0 / 60.0;
        const double alpha = fadeTime / fadeDuration * 255.0;
        tint = (tint & 0xFFFFFF00u) | (alpha < 0.0 ? 0u : static_cast<std::uint32_t>(alpha) & 0xFFu);
    }
    if (!spawned && !spawnStarted) {
        // Keeps the spawn request from going out again on each step until the animation completes.
        spawnStarted = true;
        setAnimationState(stateSpawn);
    }
    bool crushed = false;
    if (engineEntity) {
        zr_Entity& entity = *engineEntity;
        onGround = recordOr(entity, "grounded", false).getValue<bool>();
        SpineEntity::step();
        const zr_Vector3 position = recordOr(entity, "position", zr_Vector3{}).getValue<zr_Vector3>();
        const zr_Vector2 v = recordOr(entity, "velocity", zr_Vector2{}).getValue<zr_Vector2>();
        // The physics has the last word on place and velocity: whatever x, y and velocity held
        // before is replaced here.
        x = position.x;
        y = position.y;
        velocity = Vector2d(v.x, v.y);
        crushed = recordOr(entity, "crushed", false).getValue<bool>();
    }
    airborne = !onGround;
    if (carried) {
        // Centres the item over the creature, 160 pixels above its position: an item 64 wide is
        // placed at x - 32. Naming the base class bypasses an override of setPosition in the item.
        carried->SpineEntity::setPosition(x - carried->width * 0.5, y - 160.0);
    }
    if (!removeFlag) {
        if (type->name != "dandrik" && type->name != "wheelie") {
            breathScale += breathStep;
            // The step that left the range is taken back by the next one, so the scale swings
            // between the two ends. The two kinds excluded above keep a constant scale.
            if (breathScale < 0.925 || breathScale > 1.075) {
                breathStep = -breathStep;
            }
        }
        chooseMotionState();
        updateSleepEffect();
        shape->setSize(type->collisionWidth, type->collisionHeight);
        // A creature that no longer touches the map's area dies. If it is crushed in the same
        // step, die() returns at once the second time, so the loss is counted once.
        if (map && !map->collidesWith(*this)) {
            die();
        }
        if (crushed) {
            die();
        }
    }
    // Comes last, because setAnimationState() compares it with the new velocity to notice a change
    // of direction.
    previousVelocityX = velocity.x;
}

// Adds up the horizontal velocities of the bodies touching the creature, in Box2D's metres per
// second. Static ground adds 0, and so does a creature without a body.
double Quenvik::groundVelocityX() const {
    double sum = 0.0;
    b2Body* body = getBody();
    if (!body) {
        return sum;
    }
    for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
        const zr_FixtureData* data = zr_FixtureData::of(fixture);
        if (!data) {
            continue;
        }
        for (b2Contact* contact : data->contacts) {
            // Box2D may list the two fixtures of a contact in either order, so the other one is
            // whichever is not ours.
            const b2Fixture* other = contact->GetFixtureB() == fixture ? contact->GetFixtureA() : contact->GetFixtureB();
            sum += other->GetBody()->GetLinearVelocity().x;
        }
    }
    return sum;
}

// Tries the states in order of priority: jump, fall, walk or run, idle. When none applies, as in
// the air with a vertical speed of at most 10 and little sideways motion, the current animation
// goes on.
void Quenvik::chooseMotionState() {
    const double vx = velocity.x;
    const double vy = velocity.y;
    const auto animate = [&](double speed) {
        animationSpeed = speed;
        if (engineEntity) {
            engineEntity->sendMessage(zr_Message(ZR_MESSAGE_SET_ANIMATION_SPEED, false)
                                          .addArgument("data", zr_PropertyValue(speed * creatureAnimationSpeed)));
        }
    };
    if (vy < -10.0 && groundGraceTimer.expired()) {
        setAnimationState(stateJump);
        return;
    }
    if (vy > 10.0 && groundGraceTimer.expired()) {
        setAnimationState(stateFall);
        animate((std::fabs(vy) + 1.0) / 250.0);
        return;
    }
    // A creature riding a moving platform stands still.
    if (std::fabs(vx) > 100.0 && std::fabs(vx - 100.0 * groundVelocityX()) >= 100.0) {
        // The check above turns the ground's metres into pixels: on a platform moving at 2, a
        // creature at 210 differs by just 10 and does not walk. Playback follows the speed: 499
        // walks at a factor of 2.0, and 749 runs at 3.0.
        setAnimationState(std::fabs(vx) > 500.0 ? stateRun : stateWalk);
        animate((std::fabs(vx) + 1.0) / 250.0);
        return;
    }
    if (onGround) {
        setAnimationState(stateIdle);
    }
}

// Keeps one sleep effect at the creature while it has not joined: created at the first call, moved
// on later ones and deleted after joining.
void Quenvik::updateSleepEffect() {
    const zr_Vector3 at{x, y, 50.0f};
    if (sleepEffect) {
        if (joined || !sleepEffectPosition) {
            sleepEffect->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
            sleepEffect = nullptr;
            sleepEffectPosition = nullptr;
        } else {
            sleepEffectPosition->getValue<zr_Vector3>() = at;
        }
        return;
    }
    if (!joined) {
        zr_PropertyMap properties;
        properties["zr_particle.position"] = zr_PropertyValue(zr_Vector3{0.0f, -150.0f, 50.0f});
        properties["position"] = zr_PropertyValue(at);
        properties["zr_particle.name"] = zr_PropertyValue(std::string("sleep"));
        sleepEffect = zr_EntityFactory::instance->create("zr_particle", properties);
        zr_EntityManager::instance->getRoot()->addChild(sleepEffect);
        sleepEffectPosition = &recordOr(*sleepEffect, "position", zr_Vector3{});
    }
}

// Pushes the creature sideways. On the ground this is a force, in the air an impulse, and nothing
// is sent when the creature is already fast enough in that direction.
void Quenvik::steer(double direction) {
    if (!joined) {
        direction = 0.0;
    }
    const double moveSpeed = type->move_speed;
    // Adds zero to four tenths at random, so a herd spreads out: a move_speed of 20 gives 20, 22,
    // 24, 26 or 28.
    const double speed = moveSpeed + (std::rand() % 5) * moveSpeed / 10.0;
    double v = 0.0;
    if (type->name == "diver") {
        if (!joined) {
            return;
        }
        // A diver keeps swimming the way it was last steered.
        if (direction == 0.0) {
            direction = lastDirection;
            v = lastDirection * speed;
        } else {
            // Just the sign counts for this kind, while the others keep the strength of the
            // direction they are given.
            direction = direction > 0.0 ? 1.0 : -1.0;
            lastDirection = direction;
            v = direction * speed;
        }
    } else {
        v = direction * speed;
    }
    const double vx = velocity.x;
    // At 756 or faster a push is let through just when it acts against the motion: at a velocity
    // of 800, a v of -20 brakes and a v of 20 is dropped.
    if (!(v * vx < 0.0 || std::fabs(vx) < 756.0) || !engineEntity) {
        return;
    }
    if (!onGround) {
        // The factor is 25 / 60, so the impulse equals the ground force of v * 25 acting for one
        // sixtieth of a second. The extra strength of "fat" and of slow creatures applies on the
        // ground alone.
        const zr_Vector2 impulse{static_cast<float>(v * 0.4166666666666667), 0.0f};
        engineEntity->sendMessage(
            zr_Message(ZR_MESSAGE_APPLY_IMPULSE, false).addArgument("impulse", zr_PropertyValue(impulse)));
        return;
    }
    if (type->name == "fat") {
        direction *= 1.5;
    }
    // A direction of 1 at speed 20 gives 500, or 750 for "fat". A speed below 15 is raised once
    // more: 10 gives 250 and then 375.
    double force = direction * speed * 25.0;
    if (std::fabs(speed) < 15.0) {
        force *= 1.5;
    }
    // The force travels under the key "impulse" as well; the message id tells the two apart.
    engineEntity->sendMessage(zr_Message(ZR_MESSAGE_APPLY_FORCE, false)
                                  .addArgument("impulse", zr_PropertyValue(zr_Vector2{static_cast<float>(force), 0.0f})));
}

// A null input counts as nothing pressed, but jump() still has to run for the kinds that jump by
// themselves. noJump is cleared at the end, so it holds for one call and must be set again before
// the next.
void Quenvik::handleInput(const std::vector<Quenvik*>& leaders, PlayerInput* input) {
    jump(input && input->jumpPressed());
    bark(input && input->barkPressed(), leaders);
    noJump = false;
}

bool Quenvik::canJump(bool pressed) {
    // jump() reads wasGrounded before it calls this, so it sees the ground contact of the previous
    // call.
    wasGrounded = onGround;
    if (!type->auto_jump && onGround && !noJump) {
        // Standing on the ground keeps restarting the grace period. After the creature walks off
        // an edge it runs out, and until then a pressed jump still counts.
        groundGraceTimer.reset(true);
    }
    if (pressed && !groundGraceTimer.expired()) {
        return true;
    }
    return type->auto_jump && autoJumpTimer.expired() && !noJump;
}

void Quenvik::jump(bool pressed) {
    if (!joined && !type->auto_jump) {
        return;
    }
    // In the air the impulse timer is restarted on each call, so a creature must have been down
    // for that timer's duration before it can push off again. The automatic jump waits for its own
    // timer in the same way.
    if (!wasGrounded) {
        jumpImpulseTimer.reset(true);
        autoJumpTimer.stop();
    } else {
        autoJumpTimer.start();
    }
    if (!canJump(pressed)) {
        return;
    }
    autoJumpTimer.reset(true);
    // Ends the grace period at once, so the press cannot be used again in the air and
    // chooseMotionState() may show the jump without delay.
    groundGraceTimer.setRemaining(0.0);
    if (jumpImpulseTimer.expired() && std::fabs(velocity.y) < 500.0) {
        jumpImpulseTimer.reset(true);
        if (leader) {
            // Counted on the kind and not played here, so the sounds of a jump are left to whoever
            // reads the counter.
            ++type->pendingJumpSounds;
        }
        if (engineEntity) {
            // Up is negative: a jump_height of 1000 gives an impulse of -900.
            const zr_Vector2 impulse{0.0f, static_cast<float>(-0.9 * type->jump_height)};
            engineEntity->sendMessage(
                zr_Message(ZR_MESSAGE_APPLY_IMPULSE, false).addArgument("impulse", zr_PropertyValue(impulse)));
        }
    }
}

void Quenvik::join() {
    if (!joined) {
        // Set before the animation is asked for, because setAnimationState() turns the idle
        // request of a creature that has not joined into sleep.
        joined = true;
        setAnimationState(stateIdle);
    }
}

void Quenvik::dropOutOfRadiusEffect() {
    if (outOfRadiusEffect) {
        outOfRadiusEffect->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    }
    outOfRadiusEffect = nullptr;
    outOfRadiusPosition = nullptr;
}

namespace {

// A leader's bark toggles the levers whose corner lies closer than this to its own.
constexpr double barkReach = 200.0;

// Distance between two creatures' positions, in single precision as the herd measures it.
float distance(const Quenvik& a, const Quenvik& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Has two meanings. A leader makes the sound and the effect and toggles levers; another creature
// makes neither and joins when a leader is closer than 700. Its timer is not restarted then.
void Quenvik::bark(bool pressed, const std::vector<Quenvik*>& leaders) {
    if (!pressed || !barkTimer.expired()) {
        return;
    }
    if (!leader) {
        for (const Quenvik* other : leaders) {
            if (distance(*this, *other) < 700.0f) {
                join();
            }
        }
        return;
    }
    barkTimer.reset(true);
    if (sounds) {
        sounds->playSound(type->barkSound, 1);
    }
    setAnimationState(stateBark);
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y - 80.0f, 50.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("bark"));
    properties["zr_particle.scale"] = zr_PropertyValue(zr_Vector2{500.0f, 500.0f});
    properties["zr_particle.layer"] = zr_PropertyValue(std::uint32_t{2});
    zr_Entity* effect = addOneShotEffect(std::move(properties));
    const double vx = velocity.x;
    // Below a speed of 1 the velocity says nothing about where the creature looks, so flipX
    // decides.
    const bool facingRight = std::fabs(vx) > 1.0 ? vx > 0.0 : flipX != 0.0;
    effect->sendMessage(
        zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false).addArgument("angle", zr_PropertyValue(facingRight ? 90.0 : 270.0)));
    toggleSwitchesInReach();
}

void Quenvik::toggleSwitchesInReach() {
    if (map == nullptr) {
        return;
    }
    for (Entity* object : map->entities) {
        auto* lever = dynamic_cast<Switch*>(object);
        if (lever == nullptr || lever->oneTime) {
            continue;
        }
        const double dx = static_cast<double>(lever->x) - x;
        const double dy = static_cast<double>(lever->y) - y;
        // Comparing squares saves the root. The limit itself is outside: a lever 120 across and
        // 160 down is exactly 200 away and is not toggled.
        if (dx * dx + dy * dy < barkReach * barkReach) {
            lever->toggle();
        }
    }
}

// Sorts the creature by its distance to the leaders: below 150 it joins, below 600 it is near, up
// to 1000 it can be shown the way back, and beyond that it drops out. A leader counts as joined
// and not lost.
void Quenvik::checkLeaderRadius(const std::vector<Quenvik*>& leaders) {
    if (leader) {
        join();
        lost = false;
        return;
    }
    if (leaders.empty()) {
        lost = true;
        dropOutOfRadiusEffect();
        return;
    }
    bool found = false;
    bool allFar = true;
    float pointDistance = 0.0f;
    float pointAngle = 0.0f;
    for (const Quenvik* other : leaders) {
        const float d = distance(*this, *other);
        if (d < 150.0f) {
            if (!joined) {
                // Calls on every leader to bark when a creature first comes close. Each one's
                // timer still applies, so several creatures arriving together do not set off a
                // bark apiece.
                for (Quenvik* barker : leaders) {
                    barker->bark(true, leaders);
                }
                join();
            }
            lost = false;
            dropOutOfRadiusEffect();
            return;
        }
        if (d < 600.0f) {
            allFar = false;
            found = true;
        } else if (!found) {
            if (d <= 1000.0f) {
                const float dx = other->x - x;
                const float dy = other->y - y;
                pointDistance = d;
                // Gives degrees clockwise from straight up: a leader above gives 0, to the right
                // 90 and to the left 270, the same sense as the angle of the bark effect.
                pointAngle = 180.0f - std::atan2(dx / d, dy / d) * 180.0f / static_cast<float>(M_PI);
                found = true;
            } else {
                // Having dropped out, the creature stays behind until it comes within 150 of a
                // leader or joins through bark().
                joined = false;
            }
        }
    }
    if (!found) {
        lost = true;
        dropOutOfRadiusEffect();
        return;
    }
    lost = false;
    // The pointer is for members that have strayed: it goes away as soon as a leader is nearer
    // than 600 or the creature is no longer joined.
    if (!(allFar && joined)) {
        dropOutOfRadiusEffect();
        return;
    }
    const zr_Vector3 at{x, y, 60.0f};
    if (!outOfRadiusEffect) {
        const std::uint32_t layer = 1;
        outOfRadiusEffect = addParticle("out_of_radius", at, &layer, true);
        outOfRadiusPosition = &recordOr(*outOfRadiusEffect, "position", zr_Vector3{});
    }
    // The pointer gets stronger with distance: alpha is 0 at 600, 0.5 at 800 and 1 at 1000.
    outOfRadiusEffect->sendMessage(zr_Message(ZR_MESSAGE_PARTICLE_AMOUNT, false)
                                       .addArgument("angle", zr_PropertyValue(static_cast<double>(pointAngle)))
                                       .addArgument("alpha", zr_PropertyValue((pointDistance - 600.0) / 400.0)));
    outOfRadiusPosition->getValue<zr_Vector3>() = at;
}

// Sets scale and tint for the coming picture. It returns early for a rescued creature, which
// leaves the fading tint from step() in place; otherwise the tint is made opaque again.
void Quenvik::draw() {
    if (!spawned || rescued) {
        return;
    }
    zr_Vector2 scale = getScale();
    const double vx = velocity.x;
    double sx = scale.x;
    if (std::fabs(vx) < 100.0) {
        sx *= 1.1;
    } else {
        // Turning round is gradual: at a velocity of 500 each call takes off 0.25, so a scale of
        // 0.5 reaches -0.5 after four calls. Negative means facing right. Standing still widens a
        // half-turned creature back to full width on the side it shows.
        sx -= vx / 2000.0;
    }
    sx = std::clamp(sx, -0.5, 0.5);
    setScale(static_cast<float>(sx), static_cast<float>(0.5 * breathScale));
    tint = 0xFFFFFFFFu;
}

// A null start leaves the argument out, so the position in the animation is not requested at all;
// a pointer to 0 asks for the beginning.
void Quenvik::sendAnimation(const std::string& name, bool loop, double speed, const double* start) {
    std::vector<std::pair<zr_StringHash, zr_PropertyValue>> more = {{"flip_x", zr_PropertyValue(flipX)},
                                                                     {"speed", zr_PropertyValue(speed)}};
    if (start) {
        more.emplace_back("start", zr_PropertyValue(*start));
    }
    playAnimation(name, loop, more);
}

void Quenvik::setAnimationState(std::int32_t state) {
    if (state < 0 || state >= static_cast<std::int32_t>(type->animations.size())) {
        return;
    }
    // A rescue cannot be interrupted, nothing follows once removeFlag is set, and until the
    // creature has spawned just the spawn request passes. Refused requests are not remembered.
    if (animationState == stateRescue || removeFlag || (state != stateSpawn && !spawned)) {
        return;
    }
    const double f = creatureAnimationSpeed;
    if (!joined && state > stateRescue) {
        // Asked for on every step while it waits: the request goes out once.
        if (animationState != stateSleep) {
            animationState = stateSleep;
            sendAnimation("sleep", true, f, nullptr);
        }
        return;
    }
    if (state == animationState) {
        const double vx = velocity.x;
        // A repeated request is dropped unless the creature has turned since the last step: going
        // from 120 to -120 starts the animation anew, while starting from 0 does not.
        if ((previousVelocityX <= 0.0 && vx <= 0.0) || (previousVelocityX >= 0.0 && vx >= 0.0)) {
            return;
        }
    }
    animationState = state;
    const QuenvikAnimation& row = type->animations[static_cast<std::size_t>(state)];
    xOffset = static_cast<float>(row.x_offset);
    yOffset = static_cast<float>(row.y_offset);
    frames = row.frames;
    width = static_cast<float>(row.width);
    height = static_cast<float>(row.height);

    const double zero = 0.0;
    // Just this kind has separate walk and run animations for a leader.
    const bool crowned = leader && type->name == "wheelie";
    const auto squash = [&] {
        sendAnimation("compress", false, 2.0 * f, nullptr);
        sendAnimation("decompress", false, 2.0 * f, nullptr);
    };
    switch (state) {
    case stateSpawn:
        if (!spawned) {
            sendAnimation("spawn", false, 0.4, nullptr);
            // The flag comes before listenOnSkeleton(), so that completion is registered. Without
            // that message spawned would stay false and every later animation would be refused.
            listensForSpawn = true;
            listenOnSkeleton(true);
        }
        break;
    case stateRescue:
        sendAnimation("rescue", false, 1.2, nullptr);
        break;
    case stateIdle:
        if (type->auto_jump) {
            squash();
        } else {
            sendAnimation("idle", true, f, &zero);
        }
        break;
    case stateWalk:
    case stateRun: {
        const bool walk = state == stateWalk;
        if (type->auto_jump) {
            squash();
        } else if (crowned) {
            sendAnimation(walk ? "walk_crown" : "run_crown", true, f, &zero);
        } else {
            // A start from 0 to 9 keeps creatures that set off together from walking in step.
            const double start = static_cast<double>(globalRandomValue() % 10);
            sendAnimation(walk ? "walk" : "run", true, f, &start);
        }
        break;
    }
    case stateJump:
        sendAnimation("jump", true, f, &zero);
        break;
    case stateFall:
        sendAnimation("fall", true, f, &zero);
        break;
    case stateBark:
        sendAnimation("bark01", false, 1.0, nullptr);
        break;
    default: // death and sleep ask for nothing
        break;
    }
}

// Keys are hashes of the kind's name, the same that setLeader() computes. A new kind needs an
// entry in both tables, because at() throws for a missing one.
void Quenvik::fillSkinTables() {
    const std::vector<std::string> hair01 = {"haare_01_01", "haare_01_02", "haare_01_03", "haare_01_04"};
    const std::vector<std::string> tail01 = {"tail_01_top_01", "tail_01_top_02", "tail_01_top_03",
                                             "tail_01_top_04"};
    // A list with one entry, not an empty list: the kind is found and the log line about empty
    // lists stays quiet.
    const std::vector<std::string> none = {""};
    const auto hair = [&](const char* kind, const std::vector<std::string>& names) {
        hairVariants[zr_StringHash(kind).GetHash()] = names;
    };
    const auto tail = [&](const char* kind, const std::vector<std::string>& names) {
        tailVariants[zr_StringHash(kind).GetHash()] = names;
    };
    for (const char* kind : {"quenvik", "diver", "pogo", "dandrik"}) {
        hair(kind, hair01);
    }
    hair("fat", {"haare_02_01", "haare_02_02", "haare_02_03", "haare_02_04"});
    hair("evil", {"haare_03_01", "haare_03_02", "haare_03_03", "haare_03_04"});
    hair("ghost", none);
    hair("wheelie", {"haare_01", "haare_a_06"});
    hair("small", none);
    hair("inverted", {"haare_10_01", "haare_10_02", "haare_10_03", "haare_10_04"});

    for (const char* kind : {"quenvik", "ghost", "diver", "pogo"}) {
        tail(kind, tail01);
    }
    tail("fat", {"tail_02_top_01", "tail_02_top_02", "tail_02_top_03"});
    tail("evil", {"tail_03_top_01", "tail_03_top_02", "tail_03_top_03"});
    for (const char* kind : {"wheelie", "dandrik", "small"}) {
        tail(kind, none);
    }
    tail("inverted", {"tail_10_top_01", "tail_10_top_02", "tail_10_top_03"});
}

// Picks the attachments at random and sends them. A leader wears the crown in place of hair, so
// the hair table is not consulted for it; the tail is picked either way.
void Quenvik::setLeader(bool isLeader) {
    leader = isLeader;
    const std::uint32_t key = zr_StringHash(type->name.c_str()).GetHash();
    std::vector<zr_Message> messages;
    if (leader) {
        messages.push_back(attachmentMessage("haare", "krone_01_a"));
        messages.push_back(attachmentMessage("haare", "krone_02_a"));
    } else {
        messages.push_back(attachmentMessage("haare", pick(hairVariants.at(key))));
    }
    if (tailVariants.count(key) == 0) {
        ZR_LOG(2, tag, "Type. '%s' für Tails ist nicht definiert.", type->name.c_str());
    } else if (tailVariants.at(key).empty()) {
        ZR_LOG(2, tag, "Die Tails Liste ist leer für Type: '%s'.", type->name.c_str());
    }
    messages.push_back(attachmentMessage("tail", pick(tailVariants.at(key))));
    // Stored after every lookup has succeeded. Keeping the messages also keeps the random choice,
    // so a skeleton created later gets the same hair and tail.
    wornAttachments = std::move(messages);
    wearAttachments();
}

void Quenvik::wearAttachments() {
    if (engineEntity) {
        for (const zr_Message& message : wornAttachments) {
            engineEntity->sendMessage(message);
        }
    }
}

// Brings a newly created skeleton to the animation the creature is already in.
void Quenvik::replayAnimation() {
    if (removeFlag) {
        return;
    }
    const std::int32_t state = animationState;
    if (!spawned) {
        if (state == stateSpawn) {
            // Sent directly, because setAnimationState() would take the same state for a repeat
            // and drop it.
            sendAnimation("spawn", false, 0.4, nullptr);
        }
        return;
    }
    animationState = -1; // not a repeat
    // Sleep has no request of its own in the switch, so idle is asked for: a creature that has not
    // joined is put back to sleep by that, and one that has joined stands idle.
    setAnimationState(state == stateSleep ? stateIdle : state);
    // If the request was refused, the former state is put back so that the marker -1 does not
    // remain.
    if (animationState == -1) {
        animationState = state;
    }
}
