#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/vector2d.h"
#include "object/spine_entity.h"
#include "zr_util/timer.h"
#include "zr_message/src/zr_message.h"
#include "zr_property/zr_vector.h"

class Collectable;
class EntityConstraint;
class Map;
class PlayerInput;
class QuenvikType;
class Soundmanager;
class Statistics;
class b2Body;

// The creature the player steers: a skeleton-drawn level object whose engine
// entity also carries its physics body (a player collision component). The
// level owns it, steps it and deletes it once it is finished; level objects
// kill, rescue, convert and load it.
class Quenvik : public SpineEntity {
public:
    // Animation states (setAnimationState).
    static constexpr std::int32_t stateSpawn = 0;
    static constexpr std::int32_t stateRescue = 1;
    static constexpr std::int32_t stateIdle = 2;
    static constexpr std::int32_t stateWalk = 3;
    static constexpr std::int32_t stateRun = 4;
    static constexpr std::int32_t stateJump = 5;
    static constexpr std::int32_t stateDie = 6;
    static constexpr std::int32_t stateFall = 7;
    static constexpr std::int32_t stateSleep = 9;
    static constexpr std::int32_t stateBark = 10;

    // A follower of the kind (an entry of the game's kinds; not owned), with its
    // skeleton and physics body at (0, 0). The level it lives in, the statistics
    // it counts into and the sound manager it plays through are not owned; each
    // may be null for a creature outside a level. A kind name without skins
    // throws std::out_of_range, one without a skeleton std::runtime_error.
    explicit Quenvik(QuenvikType& kind, Map* map = nullptr, Statistics* statistics = nullptr,
                     Soundmanager* sounds = nullptr);
    // Drops its item and deletes its effects and its skeleton entity (with the body).
    ~Quenvik() override;

    // Once per level step: position, velocity and ground contact from the
    // engine entity, the animation state from the motion, breathing, fade-out,
    // the "sleep" effect, the carried item; death outside the level or crushed.
    void step() override;
    // Once per frame: the facing and breathing scale, once spawned and until rescued.
    void draw() override;
    // Skeleton built (its animation asked for again), spawn completion, rescue
    // animation end (fade-out) and event (finished), a bouncing creature's
    // contacts, and the deletion of its skeleton entity.
    void onMessage(const zr_Message& message) override;

    // Changes the kind: a new skeleton entity and a new physics body at the old
    // body's place and velocity, and the skins of the new kind.
    void setType(QuenvikType& kind);
    std::string typeName() const;
    QuenvikType& getType() const { return *type; }

    Collectable* getCarried() const { return carried; }
    void setCarried(Collectable* item) { carried = item; }
    Vector2d getVelocity() const { return velocity; }
    bool isFinished() const { return finished; }
    // Moves the collision shape to the creature's position.
    void syncBody();
    // Puts the skeleton entity and the physics body at the creature's position
    // (x, y), which the next step would otherwise take back from the body; the
    // velocity stays.
    void placeBody();
    // Hooks of the level's second and third collision passes; nothing.
    void onEntityContact(Entity* object);
    void onEntityContactLate(Entity* object);

    // Kills the creature: the level deletes it at its next pass. Nothing once
    // the creature is being removed.
    void die();
    // Rescues the creature at the goal (dx, dy from its position to the goal's
    // centre): it leaves the physics, plays its rescue and counts for the level.
    // Nothing once the creature is being removed.
    void rescue(double dx, double dy);

    // Pushes the body along the direction (negative to the left): an impulse in
    // the air, a force on the ground; a creature outside the herd steers with 0.
    void steer(double direction);
    // Jump, then bark, from the input (none: neither pressed); clears noJump.
    void handleInput(const std::vector<Quenvik*>& leaders, PlayerInput* input);
    // The jump impulse when the press (or an auto-jumping kind's timer) is
    // accepted and the creature has stood long enough.
    void jump(bool pressed);
    bool canJump(bool pressed);
    // A leader barks (sound, animation, effect) and toggles the levers in
    // reach; a follower joins every leader within 700 units.
    void bark(bool pressed, const std::vector<Quenvik*>& leaders);
    // Toggles every lever of the level that is not one-time and whose top-left
    // corner lies less than 200 units from this creature's, in list order.
    void toggleSwitchesInReach();
    // Joins near a leader, points at a far one, leaves the herd beyond 1000 units.
    void checkLeaderRadius(const std::vector<Quenvik*>& leaders);

    // Asks the skeleton for the state's animation (the constants above).
    void setAnimationState(std::int32_t state);
    // Sets the leader flag and puts on the hair (a crown for a leader) and a tail.
    void setLeader(bool isLeader);
    // The hair and tail variants of every kind.
    void fillSkinTables();

    // The physics body, or null while there is none.
    b2Body* getBody() const;

    std::int32_t animationState = stateIdle;
    // The kind, an entry of the game's kinds.
    QuenvikType* type = nullptr;
    // Height-scale factor of the breathing and its change per step.
    double breathScale = 1.0;
    double breathStep = 0.0;
    // Physics velocity, refreshed each step; the horizontal part of the previous step.
    Vector2d velocity;
    double previousVelocityX = 0.0;
    bool leader = false;
    // The camera constraint the level made for a leader (owned by the level), or null.
    EntityConstraint* leaderConstraint = nullptr;
    // Particle entity pointing at a far leader, and its "position" record.
    zr_Entity* outOfRadiusEffect = nullptr;
    zr_PropertyValue* outOfRadiusPosition = nullptr;
    // Grounded as of the last jump test.
    bool wasGrounded = false;
    // Set by a no-jump area, cleared after each input pass.
    bool noJump = false;
    // The level deletes the creature at its next pass.
    bool finished = false;
    // The item the creature carries (not owned), or null.
    Collectable* carried = nullptr;
    // Fade-out of the tint's alpha after the rescue (seconds; negative: none).
    double fadeTime = -1.0;
    double fadeDuration = -1.0;
    // Id of the player collision component on the skeleton entity.
    std::uint32_t bodyComponentId = 0;
    // Sent as "flip_x" with every animation request.
    double flipX = 1.0;
    // "sleep" particle entity while not joined, and its "position" record.
    zr_Entity* sleepEffect = nullptr;
    zr_PropertyValue* sleepEffectPosition = nullptr;
    // Member of the herd: obeys input and may jump.
    bool joined = false;
    // Last steering direction of a diver.
    double lastDirection = 0.0;
    // The skeleton entity's "grounded", copied each step.
    bool onGround = false;
    bool spawned = false;
    bool spawnStarted = false;
    bool rescued = false;
    // Centre of the goal of the rescue.
    zr_Vector2 goalPosition;
    Timer autoJumpTimer{0.1};
    Timer groundGraceTimer{0.1};
    Timer jumpImpulseTimer{0.03};
    Timer barkTimer{1.5};
    // Attachment names by zr_StringHash of the kind name; "" is no attachment.
    std::map<std::uint32_t, std::vector<std::string>> hairVariants;
    std::map<std::uint32_t, std::vector<std::string>> tailVariants;

    // The level, statistics and sound manager (see the constructor).
    Map* map = nullptr;
    Statistics* statistics = nullptr;
    Soundmanager* sounds = nullptr;

private:
    // Joins the herd (idle animation) unless joined already.
    void join();
    // Deletes the "out_of_radius" effect, if any.
    void dropOutOfRadiusEffect();
    // Horizontal velocity (physics units) of the bodies the creature's fixtures touch, summed.
    double groundVelocityX() const;
    // Chooses the animation state from the velocity (the step's motion part).
    void chooseMotionState();
    // Keeps the "sleep" effect on a creature outside the herd, deletes it once joined.
    void updateSleepEffect();
    // The kind's physics properties, the player collision component and the
    // body binding on the current skeleton entity.
    void buildBody();
    // Takes the collision component off the skeleton entity and deletes it:
    // the body leaves the world at once.
    void removeBody();
    // Asks a skeleton that has just been built for the current state's
    // animation: a skeleton hears no request before it exists.
    void replayAnimation();
    // Sends the attachments last chosen to the skeleton entity.
    void wearAttachments();
    // Registers or removes the creature's listeners on the skeleton entity.
    void listenOnSkeleton(bool on);
    void sendAnimation(const std::string& name, bool loop, double speed, const double* start);
    // A "zr_particle" entity under the scene root: one that plays once and
    // deletes itself, or a lasting one the creature keeps and deletes.
    zr_Entity* addParticle(const std::string& name, const zr_Vector3& position, const std::uint32_t* layer,
                           bool lasting = false);

    zr_PropertyValue* bodyRecord = nullptr;
    bool hasBody = false;
    // The hair, crown and tail attachments last chosen, sent again to a
    // skeleton that has just been built (it hears nothing before).
    std::vector<zr_Message> wornAttachments;
    // Messages the creature listens for on its skeleton entity besides deletion.
    bool listensForSpawn = false;
    bool listensForRescue = false;
};
