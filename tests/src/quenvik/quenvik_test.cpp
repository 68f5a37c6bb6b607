/*
 * Checks creatures one at a time: a test sets public fields, sends engine messages by hand or
 * steps the world, then looks at what comes out. What comes out is mostly messages heard on the
 * creature's engine entity, along with its physics body, the statistics, the score and the
 * particle effects. The first fixture plays no skeleton, so completion and event messages are sent
 * by the tests themselves. The second fixture loads a real skeleton through the resource queue and
 * lets that skeleton send them. Listeners hear only what is sent after they are attached, so the
 * order of spawning, listening and acting decides what a test sees.
 */
#include "quenvik/quenvik.h"

#include "game/game.h"
#include "map/map.h"
#include "object/collectable.h"
#include "progression/statistics.h"
#include "quenvik/quenvik_types.h"
#include "level_fixture.h"
#include "scene_fixture.h"
#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"

#include <box2d/box2d.h>
#include <zrspine/attachment.h>
#include <zrspine/skeleton.h>
#include <zrspine/slot.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level outside a game (the shipped kinds, statistics, a physics world) with
// a ground whose top edge lies at y = 300.
class QuenvikTest : public zr_test::LevelFixture {
protected:
    QuenvikTest() {
        // The points run down the left side, along the bottom and up the right side. The edge at y
        // = 300 is the one between the last point and the first, and it is the edge creatures
        // stand on.
        addBody(new zr_CollisionChainComponent, 0, 0, {{-2000, 300}, {-2000, 500}, {2000, 500}, {2000, 300}},
                [](zr_Entity& ground) {
                    // Body type 0 is a static body in Box2D, so the ground neither falls nor gets
                    // pushed.
                    ground.setProperty("b2body_type", zr_PropertyValue(std::int32_t{0}));
                    // The collision mask of each kind checked below contains bit 0x8000, including
                    // the ghost's 0xEFFC, so they all land on this ground.
                    ground.setProperty("collision_category", zr_PropertyValue(std::uint32_t{0x8000}));
                });
    }
    // The creatures were given raw pointers to the map and the statistics of the base fixture, so
    // they have to go before the base is torn down.
    ~QuenvikTest() override { creatures.clear(); }

    // Leader state is set even when it is false, because that call also picks the hair and tail
    // attachments. Messages sent in here are over before a test can listen.
    Quenvik& make(const std::string& kind, bool leader = false, float x = 0, float y = 0) {
        creatures.push_back(std::make_unique<Quenvik>(kinds.at(kind), map.get(), statistics.get(), nullptr));
        Quenvik& creature = *creatures.back();
        creature.setLeader(leader);
        creature.setPosition(x, y);
        return creature;
    }
    // The spawn animation requested and completed, and the creature in the herd.
    static void spawn(Quenvik& creature) {
        // No skeleton plays in this fixture, so the completion message is sent by hand; without it
        // the creature ignores other states. Setting joined matters as well, since a follower
        // outside the herd falls asleep instead of taking the state asked for.
        creature.setAnimationState(Quenvik::stateSpawn);
        creature.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_COMPLETE, false));
        creature.joined = true;
    }
    // The count includes the ground and all other creatures, so tests compare it with an earlier
    // count and not with a fixed number.
    static int bodyCount() { return zr_Collision::instance->getWorld(0)->GetBodyCount(); }
    static zr_Vector3 position(const Quenvik& creature) {
        return creature.engineEntity->getProperty("position").getValue<zr_Vector3>();
    }
    template <class T>
    static T property(const Quenvik& creature, const char* key) {
        return creature.engineEntity->getProperty(key).getValue<T>();
    }

    // Holding the creatures by pointer keeps the references returned by make() good when the
    // vector grows.
    std::vector<std::unique_ptr<Quenvik>> creatures;
};

// One animation request as the skeleton hears it.
struct Request {
    std::string name;
    bool loop = false;
    double speed = 0.0;
    // Tells a request without a start argument from one that starts at 0; the two are different
    // expectations in the table below.
    bool hasStart = false;
    double start = 0.0;
    double flipX = 0.0;
};

class Requests : public zr_test::HeardMessages {
public:
    // Listening starts on construction, so a spawn requested earlier does not show up in the list.
    explicit Requests(Quenvik& creature) { listenOn(creature.engineEntity, {ZR_MESSAGE_PLAY_ANIMATION}); }
    // Turns the recorded messages into plain values, in the order they were sent. Name, loop,
    // speed and flip_x have to be in each request; only start is optional.
    std::vector<Request> list() const {
        std::vector<Request> found;
        for (const zr_Message& message : messages) {
            Request r;
            r.name = message.findArgument("name")->value.getValue<std::string>();
            r.loop = message.findArgument("loop")->value.getValue<bool>();
            r.speed = message.findArgument("speed")->value.getValue<double>();
            r.flipX = message.findArgument("flip_x")->value.getValue<double>();
            if (const zr_MessageArgument* start = message.findArgument("start")) {
                r.hasStart = true;
                r.start = start->value.getValue<double>();
            }
            found.push_back(r);
        }
        return found;
    }
    std::vector<std::string> names() const { return strings(ZR_MESSAGE_PLAY_ANIMATION, "name"); }
};

// Runs each row on a fresh, spawned creature, so no row depends on the state the previous one left
// behind.
TEST_F(QuenvikTest, EachStateAsksForItsAnimation) {
    // A factor other than 1 shows which animations follow the global speed: idle plays at 1.5 and
    // the pogo's squash at 2 * 1.5 = 3.0, while bark stays at 1.0 and rescue at 1.2.
    creatureAnimationSpeed = 1.5;
    struct Case {
        const char* kind;
        bool leader;
        std::int32_t state;
        std::vector<std::string> names;
        bool loop;
        double speed;
        int start; // -1: none, -2: a whole number from 0 to 9
    };
    // A row with two names expects two requests in that order from a single state change. The die
    // row expects no request, so its loop, speed and start are not looked at. Only the leading
    // wheelie has crown variants here, and they start at 0, while the same kind as a follower
    // walks like the plain one.
    const Case cases[] = {
        {"quenvik", false, Quenvik::stateIdle, {"idle"}, true, 1.5, 0},
        {"quenvik", false, Quenvik::stateWalk, {"walk"}, true, 1.5, -2},
        {"quenvik", false, Quenvik::stateRun, {"run"}, true, 1.5, -2},
        {"quenvik", false, Quenvik::stateJump, {"jump"}, true, 1.5, 0},
        {"quenvik", false, Quenvik::stateFall, {"fall"}, true, 1.5, 0},
        {"quenvik", false, Quenvik::stateBark, {"bark01"}, false, 1.0, -1},
        {"quenvik", false, Quenvik::stateDie, {}, false, 0, -1},
        {"quenvik", false, Quenvik::stateRescue, {"rescue"}, false, 1.2, -1},
        {"pogo", false, Quenvik::stateWalk, {"compress", "decompress"}, false, 3.0, -1},
        {"pogo", false, Quenvik::stateRun, {"compress", "decompress"}, false, 3.0, -1},
        {"wheelie", true, Quenvik::stateWalk, {"walk_crown"}, true, 1.5, 0},
        {"wheelie", true, Quenvik::stateRun, {"run_crown"}, true, 1.5, 0},
        {"wheelie", false, Quenvik::stateWalk, {"walk"}, true, 1.5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " state " + std::to_string(c.state));
        Quenvik& creature = make(c.kind, c.leader);
        spawn(creature);
        // Attached after spawn(), otherwise "spawn" would be the first name in each list.
        Requests heard(creature);
        creature.setAnimationState(c.state);
        const std::vector<Request> requests = heard.list();
        EXPECT_EQ(heard.names(), c.names);
        for (const Request& r : requests) {
            EXPECT_EQ(r.loop, c.loop);
            EXPECT_DOUBLE_EQ(r.speed, c.speed);
            // The creature is at rest, and a request made at rest is not mirrored.
            EXPECT_EQ(r.flipX, 1.0);
            EXPECT_EQ(r.hasStart, c.start != -1);
            if (c.start >= 0) {
                EXPECT_EQ(r.start, c.start);
            } else if (c.start == -2) {
                EXPECT_GE(r.start, 0.0);
                EXPECT_LE(r.start, 9.0);
                // Equal to its own floor means a whole number, so 3.0 passes and 3.5 does not.
                EXPECT_EQ(r.start, std::floor(r.start));
            }
        }
        // The die row asks for no animation, so it is left out of this check.
        if (!c.names.empty()) {
            EXPECT_EQ(creature.animationState, c.state);
        }
    }
    // The speed is a global that outlives this test. Left at 1.5, it would turn the 2.0 expected
    // by the next test into 3.0.
    creatureAnimationSpeed = 1.0;
}

TEST_F(QuenvikTest, AutoJumpKindStandingStillSquashesAtTwiceTheSpeed) {
    Quenvik& creature = make("pogo");
    spawn(creature);
    // Walking comes before the listener is attached, so only the two requests caused by standing
    // still are counted.
    creature.setAnimationState(Quenvik::stateWalk);
    Requests heard(creature);
    creature.setAnimationState(Quenvik::stateIdle);
    EXPECT_EQ(heard.names(), (std::vector<std::string>{"compress", "decompress"}));
    for (const Request& r : heard.list()) {
        // The global speed is 1.0 here, so the factor of two shows directly.
        EXPECT_EQ(r.speed, 2.0);
    }
}

TEST_F(QuenvikTest, RepeatedStateAsksAgainOnlyAfterTurning) {
    Quenvik& creature = make("quenvik");
    spawn(creature);
    Requests heard(creature);
    // Current and previous velocity share a sign, so the creature counts as not having turned and
    // the second walk request is dropped.
    creature.velocity.x = 200;
    creature.previousVelocityX = 200;
    creature.setAnimationState(Quenvik::stateWalk);
    creature.setAnimationState(Quenvik::stateWalk);
    EXPECT_EQ(heard.names(), std::vector<std::string>{"walk"});
    // The previous velocity stays at 200, so the signs now differ. The same state is then asked
    // for once more, which lets the skeleton pick up the new direction.
    creature.velocity.x = -200; // turned left since the previous step
    creature.setAnimationState(Quenvik::stateWalk);
    EXPECT_EQ(heard.names(), (std::vector<std::string>{"walk", "walk"}));
}

TEST_F(QuenvikTest, NothingButTheSpawnBeforeItCompletesAndNoSecondSpawn) {
    Quenvik& creature = make("quenvik");
    // Set by hand because spawn() is not used here. It makes sure that the silence below comes
    // from the missing spawn and not from being outside the herd.
    creature.joined = true;
    Requests heard(creature);
    creature.setAnimationState(Quenvik::stateWalk);
    creature.setAnimationState(Quenvik::stateRescue);
    EXPECT_TRUE(heard.names().empty());
    creature.setAnimationState(Quenvik::stateSpawn);
    ASSERT_EQ(heard.names(), std::vector<std::string>{"spawn"});
    EXPECT_EQ(heard.list()[0].speed, 0.4);
    EXPECT_FALSE(heard.list()[0].loop);
    // Asking for the spawn is not enough: the flag changes only with the completion message.
    EXPECT_FALSE(creature.spawned);
    creature.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_COMPLETE, false));
    EXPECT_TRUE(creature.spawned);
    // Once spawned, another spawn request is dropped without blocking the walk that follows.
    creature.setAnimationState(Quenvik::stateSpawn);
    creature.setAnimationState(Quenvik::stateWalk);
    EXPECT_EQ(heard.names(), (std::vector<std::string>{"spawn", "walk"}));
}

TEST_F(QuenvikTest, FollowerOutsideTheHerdSleepsOnceAndCanStillBeRescued) {
    Quenvik& creature = make("quenvik");
    spawn(creature);
    // Undoes the flag that spawn() has set, which turns the creature into a follower that is not
    // in the herd.
    creature.joined = false;
    Requests heard(creature);
    creature.setAnimationState(Quenvik::stateRun);
    // The state asked for was run, but the creature stores sleep. Later run and idle requests end
    // in sleep again and so count as repeats.
    EXPECT_EQ(creature.animationState, Quenvik::stateSleep);
    creature.setAnimationState(Quenvik::stateRun);
    creature.setAnimationState(Quenvik::stateIdle);
    EXPECT_EQ(heard.names(), std::vector<std::string>{"sleep"}); // asked every step, sent once
    creature.setAnimationState(Quenvik::stateRescue);
    EXPECT_EQ(heard.names(), (std::vector<std::string>{"sleep", "rescue"}));
    // The rescue plays to its end.
    creature.setAnimationState(Quenvik::stateDie);
    creature.setAnimationState(Quenvik::stateSpawn);
    // Neither dying nor spawning replaces a rescue that has begun, and neither sends a request.
    EXPECT_EQ(creature.animationState, Quenvik::stateRescue);
    EXPECT_EQ(heard.names().size(), 2u);
}

TEST_F(QuenvikTest, SkinsByKindAndACrownForALeader) {
    struct Case {
        const char* kind;
        std::vector<std::string> hair; // what a follower may wear
        std::vector<std::string> tails;
    };
    const std::vector<std::string> tail01 = {"tail_01_top_01", "tail_01_top_02", "tail_01_top_03",
                                             "tail_01_top_04"};
    // The lists hold the names a kind may wear. The test accepts whichever of them was picked, so
    // it does not depend on the choice.
    const Case cases[] = {
        {"small", {""}, {""}},
        {"ghost", {""}, tail01},
        {"wheelie", {"haare_01", "haare_a_06"}, {""}},
        {"dandrik", {"haare_01_01", "haare_01_02", "haare_01_03", "haare_01_04"}, {""}},
        {"fat", {"haare_02_01", "haare_02_02", "haare_02_03", "haare_02_04"},
         {"tail_02_top_01", "tail_02_top_02", "tail_02_top_03"}},
        {"inverted", {"haare_10_01", "haare_10_02", "haare_10_03", "haare_10_04"},
         {"tail_10_top_01", "tail_10_top_02", "tail_10_top_03"}},
    };
    const auto among = [](const std::string& name, const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Quenvik& creature = make(c.kind);
        zr_test::HeardMessages heard;
        heard.listenOn(creature.engineEntity, {ZR_MESSAGE_SET_ATTACHMENT});
        // make() already did this once, but before the listener was attached, so it is repeated to
        // be heard.
        creature.setLeader(false);
        // This has to be an ASSERT because the next lines index the first two attachments, hair
        // first and tail second.
        ASSERT_EQ(heard.strings(ZR_MESSAGE_SET_ATTACHMENT, "slot"), (std::vector<std::string>{"haare", "tail"}));
        const std::vector<std::string> worn = heard.strings(ZR_MESSAGE_SET_ATTACHMENT, "attachment");
        EXPECT_TRUE(among(worn[0], c.hair)) << worn[0];
        EXPECT_TRUE(among(worn[1], c.tails)) << worn[1];

        // Drops the follower's messages so that the indexes below count from the crown.
        heard.messages.clear();
        creature.setLeader(true);
        // The hair slot is set twice, first to krone_01_a and then to krone_02_a. The later one is
        // what a loaded skeleton ends up wearing, as the last test in this file checks.
        EXPECT_EQ(heard.strings(ZR_MESSAGE_SET_ATTACHMENT, "slot"),
                  (std::vector<std::string>{"haare", "haare", "tail"}));
        const std::vector<std::string> crowned = heard.strings(ZR_MESSAGE_SET_ATTACHMENT, "attachment");
        EXPECT_EQ(crowned[0], "krone_01_a");
        EXPECT_EQ(crowned[1], "krone_02_a");
        EXPECT_TRUE(among(crowned[2], c.tails)) << crowned[2];
        EXPECT_TRUE(creature.leader);
    }
}

TEST_F(QuenvikTest, KindWithoutSkinsCannotBeMade) {
    // Everything except the name is a default value, so the name alone makes the constructor
    // throw.
    QuenvikType stranger;
    stranger.name = "switch"; // a skeleton, but no skins
    EXPECT_THROW(Quenvik creature(stranger), std::out_of_range);
}

TEST_F(QuenvikTest, BodyPropertiesByKindReachThePhysicsBody) {
    struct Case {
        const char* kind;
        std::uint32_t mask;
        std::uint32_t category;
        double density;
        double friction;
    };
    // In Box2D two fixtures touch only if each one's category meets the other's mask. Two plain
    // creatures pass through each other, since 1 & 0xFFFC is 0, while two fat ones collide, since
    // 3 & 0xFFFF is 3. Fat and wheelie collide too: 3 & 0xFFFE is 2, and 0x8001 & 0xFFFF is not 0.
    // Fractions are written as floats because the comparison is exact and 0.3f widened to double
    // differs from 0.3.
    const Case cases[] = {
        {"quenvik", 0xFFFC, 1, 7.0, 0.3f},   {"ghost", 0xEFFC, 1, 7.0, 0.3f},
        {"wheelie", 0xFFFE, 0x8001, 7.0, 0.3f}, {"fat", 0xFFFF, 3, 4.0, 5.0},
        {"small", 0xFFFC, 1, 14.0, 0.3f},   {"pogo", 0xFFFC, 1, 7.0, 100000.0},
        {"dandrik", 0xFFFC, 1, 7.0, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Quenvik& creature = make(c.kind);
        EXPECT_EQ(property<std::uint32_t>(creature, "collision_mask"), c.mask);
        EXPECT_EQ(property<std::uint32_t>(creature, "collision_category"), c.category);
        EXPECT_EQ(property<double>(creature, "b2fixture_density"), c.density);
        EXPECT_EQ(property<double>(creature, "b2fixture_friction"), c.friction);
        EXPECT_EQ(property<double>(creature, "b2fixture_restitution"), 0.0);
        EXPECT_EQ(property<double>(creature, "collision_size"), static_cast<double>(kinds.at(c.kind).size));
        b2Body* body = creature.getBody();
        ASSERT_NE(body, nullptr);
        // A body may have several fixtures, so one with the expected density is enough. The filter
        // is compared only on the solid ones, since a sensor may carry its own.
        bool dense = false;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            dense = dense || f->GetDensity() == static_cast<float>(c.density);
            if (!f->IsSensor()) {
                EXPECT_EQ(f->GetFilterData().maskBits, c.mask);
                EXPECT_EQ(f->GetFilterData().categoryBits, c.category);
            }
        }
        EXPECT_TRUE(dense);
    }
}

// A power-up changes the kind of a creature standing on the floor: its new
// skeleton entity takes a new body where the old one was, with its velocity,
// and the old body leaves the world at once.
TEST_F(QuenvikTest, NewKindBuildsANewBodyInPlaceOfTheOld) {
    Quenvik& creature = make("quenvik", false, 100, 200);
    // Long enough to fall from y = 200 to the ground at 300 and come to rest.
    steps(90);
    const int bodies = bodyCount();
    b2Body* before = creature.getBody();
    // Box2D's units are 200 times larger than the game's, so 1.5 here is 300 in game units.
    before->SetLinearVelocity(b2Vec2(1.5f, 0.0f));
    // One step carries the new velocity over to the entity's property, which is read below as the
    // value to be kept.
    steps(1);
    const zr_Vector3 standing = position(creature);
    EXPECT_NEAR(standing.y, 300.0f, 2.0f); // the body's origin is at the feet
    const zr_Vector2 moving = property<zr_Vector2>(creature, "velocity");
    zr_Entity* oldPicture = creature.engineEntity;

    creature.setType(kinds.at("fat"));
    EXPECT_EQ(creature.typeName(), "fat");
    EXPECT_NE(creature.engineEntity, oldPicture);
    // No step has run since the change, so an equal count means the old body left and the new one
    // arrived within setType().
    EXPECT_EQ(bodyCount(), bodies);
    b2Body* after = creature.getBody();
    ASSERT_NE(after, nullptr);
    EXPECT_NEAR(after->GetPosition().x * 200.0f, standing.x, 0.01);
    EXPECT_NEAR(after->GetPosition().y * 200.0f, standing.y, 0.01);
    EXPECT_NEAR(after->GetLinearVelocity().x * 200.0f, moving.x, 0.01);
    EXPECT_EQ(property<std::uint32_t>(creature, "collision_category"), 3u);
    EXPECT_EQ(property<double>(creature, "collision_size"), static_cast<double>(kinds.at("fat").size));

    steps(90); // the old entity is deleted, the new body stands on the floor
    EXPECT_EQ(bodyCount(), bodies);
    EXPECT_LT(std::fabs(property<zr_Vector2>(creature, "velocity").y), 1.0f);
    // The creature slid on to the right, so the velocity taken over really moves the new body.
    EXPECT_GT(position(creature).x, standing.x);
    EXPECT_NEAR(position(creature).y, 300.0f, 2.0f);
}

TEST_F(QuenvikTest, BouncingKindSetsItsContactsRestitutionAfterAKindChangeToo) {
    Quenvik& creature = make("quenvik", false, 0, 200);
    // The kind changes before the first step, so the bounce has to work on the entity built by
    // setType() and not only on the one from the constructor.
    creature.setType(kinds.at("dandrik"));
    steps(90);
    // The list is filled while the world steps, so the creature must already lie on the ground to
    // have a contact here.
    b2ContactEdge* edge = creature.getBody()->GetContactList();
    ASSERT_NE(edge, nullptr);
    b2Contact* contact = edge->contact;
    // A faster landing gets a higher restitution. At 1600 it is 1.1, so the creature leaves the
    // ground faster than it came, while at 300 it is 0.1 and the bounce dies down.
    for (const auto& [vy, restitution] : {std::pair{1600.0, 1.1f}, {700.0, 0.8f}, {300.0, 0.1f}}) {
        // The body itself is at rest, so the landing speed is written straight into the creature
        // before the message is sent.
        creature.velocity.y = vy;
        creature.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_CONTACT_BEGIN, false)
                                               .addArgument("contact", zr_PropertyValue(static_cast<void*>(contact))));
        EXPECT_EQ(contact->GetRestitution(), restitution) << vy;
    }
}

TEST_F(QuenvikTest, DyingTwiceCountsOnceAndDropsTheItemFirst) {
    Quenvik& creature = make("quenvik", false, 40, 50);
    spawn(creature);
    // SpineEntity is a virtual base, so this most derived type has to construct it itself.
    struct Item : Collectable {
        Item() : SpineEntity("quenvik", "", 0, 0, 0, 32, 32, 0.0, 41.0) {} // any listed skeleton
    } item;
    // Both ends of the link are set by hand, the item's carrier and the creature's carried item.
    // Dying has to clear both.
    item.taken = true;
    item.carrier = &creature;
    creature.setCarried(&item);

    creature.die();
    creature.die();
    EXPECT_EQ(statistics->quenviks_killed, 1);
    EXPECT_EQ(creature.getCarried(), nullptr);
    EXPECT_FALSE(item.taken);
    EXPECT_EQ(item.carrier, nullptr);
    EXPECT_TRUE(creature.removeFlag);
    // Death finishes the creature at once, while a rescue has to wait for an event of its
    // animation.
    EXPECT_TRUE(creature.finished);
    EXPECT_TRUE(creature.lost);
    EXPECT_EQ(creature.animationState, Quenvik::stateDie);
    // A second death would have added a second effect.
    EXPECT_EQ(manager().findEntitiesByType("zr_particle").size(), 1u);
    // A dead creature can no longer be saved: neither the counter nor the score moves.
    creature.rescue(10, 10);
    EXPECT_EQ(statistics->quenviks_saved, 0);
    EXPECT_EQ(map->score, 0);
}

TEST_F(QuenvikTest, RescueCountsOnceLeavesThePhysicsAndFinishesOnItsEvent) {
    Quenvik& follower = make("fat", false, 100, 200);
    Quenvik& leader = make("quenvik", true, 300, 200);
    spawn(follower);
    spawn(leader);
    const int bodies = bodyCount();
    zr_test::HeardMessages bones;
    bones.listenOn(follower.engineEntity, {ZR_MESSAGE_SET_BONE});
    Requests heard(follower);

    follower.rescue(20, -40);
    // The second call must not add points, count again or start the animation anew.
    follower.rescue(20, -40);
    EXPECT_EQ(map->score, kinds.at("fat").points);
    EXPECT_EQ(statistics->quenviks_saved, 1);
    EXPECT_EQ(follower.getBody(), nullptr);
    EXPECT_EQ(bodyCount(), bodies - 1);
    EXPECT_EQ(follower.engineEntity->countComponents("zr_CollisionPlayerComponent"), 0u);
    EXPECT_EQ(heard.names(), std::vector<std::string>{"rescue"});
    EXPECT_EQ(heard.list()[0].flipX, -1.0);
    // The offset handed to rescue() is divided by 0.5 for the bones. 20 / 0.5 with its sign turned
    // gives x = -40, and -40 / 0.5 with its sign turned gives y = 80. The second bone gets -40 /
    // 0.5 + 150 = 70.
    EXPECT_EQ(bones.strings(ZR_MESSAGE_SET_BONE, "bone"), (std::vector<std::string>{"rescue_point", "spawn_point"}));
    EXPECT_EQ(bones.messages[0].findArgument("x")->value.getValue<double>(), -40.0);
    EXPECT_EQ(bones.messages[0].findArgument("y")->value.getValue<double>(), 80.0);
    EXPECT_EQ(bones.messages[1].findArgument("y")->value.getValue<double>(), -40.0 / 0.5 + 150.0);
    EXPECT_TRUE(follower.removeFlag);
    // Marked for removal right away, but not finished before the animation's event arrives.
    EXPECT_FALSE(follower.finished);
    // The goal is the position plus the offset: 100 + 20 = 120 and 200 - 40 = 160.
    EXPECT_EQ(follower.goalPosition, (zr_Vector2{120, 160}));

    follower.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_EVENT, false));
    EXPECT_TRUE(follower.finished);
    EXPECT_TRUE(manager().findEntitiesByType("zr_particle").empty()); // a follower makes no burst

    leader.rescue(0, 0);
    EXPECT_TRUE(map->leaderSaved);
    // A saved leader sets a flag on the map but adds no points, so the score is still the
    // follower's.
    EXPECT_EQ(map->score, kinds.at("fat").points);
    leader.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_EVENT, false));
    EXPECT_EQ(manager().findEntitiesByType("zr_particle").size(), 1u);
    steps(2);
    // Both rescued creatures are out of the world, and stepping it does not bring their bodies
    // back.
    EXPECT_EQ(bodyCount(), bodies - 2);
}

// Effects nobody keeps play once and delete their entity when they are over
// (the bark's: the herd tests).
TEST_F(QuenvikTest, OneShotEffectsMayTimeOut) {
    Quenvik& leader = make("quenvik", true, 300, 200);
    Quenvik& follower = make("fat", false, 100, 200);
    spawn(leader);
    spawn(follower);
    struct Item : Collectable {
        Item() : SpineEntity("quenvik", "", 0, 0, 0, 32, 32, 0.0, 41.0) {}
    } item;
    item.taken = true;
    item.carrier = &leader;
    leader.setCarried(&item);

    follower.die();
    leader.rescue(0, 0);
    leader.engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_EVENT, false));

    std::vector<std::string> names;
    for (zr_Entity* effect : manager().findEntitiesByType("zr_particle")) {
        names.push_back(effect->getProperty("zr_particle.name").getValue<std::string>());
        // An effect marked as not timing out would stay in the scene, because nobody holds it to
        // delete it.
        EXPECT_FALSE(effect->getProperty("zr_particle.do_not_timeout").getValue<bool>()) << names.back();
        // Hung under the root and not under the creature, the effect does not go away with the
        // creature that caused it.
        EXPECT_EQ(effect->getParent(), root()) << names.back();
    }
    // Sorted so that the order in which the manager lists its entities does not matter.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bigburst", "crown", "die"}));
    // The item is a local and ends with this test, while the leader lives on in the fixture, so
    // the link has to be cut first.
    leader.setCarried(nullptr);
    steps(2); // the component the rescue took off goes with the next updates
}

// Whoever deletes the skeleton entity, the creature forgets it and its body.
TEST_F(QuenvikTest, SkeletonDeletedFromOutsideIsForgotten) {
    // Created without map and statistics and owned by the test, so that it can be deleted halfway
    // through.
    auto* creature = new Quenvik(kinds.at("quenvik"));
    creature->engineEntity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    EXPECT_EQ(creature->engineEntity, nullptr);
    steps(2);
    EXPECT_EQ(creature->getBody(), nullptr);
    // Both calls have to cope with a creature whose engine entity is already null.
    creature->step();
    creature->setPosition(3, 4);
    delete creature;
    // One more step after the deletion shows that the engine no longer reaches for the creature.
    steps(1);
}

TEST_F(QuenvikTest, DrawTurnsTowardsTheMotionAndBreathes) {
    Quenvik& creature = make("quenvik");
    creature.draw(); // not spawned: nothing
    // This is the scale a new creature starts with, unchanged by the draw.
    EXPECT_EQ(creature.getScale(), (zr_Vector2{-0.5f, 0.5f}));
    spawn(creature);
    creature.setScale(0.2f, 0.5f);
    creature.breathScale = 1.05;
    creature.tint = 0x12345678u;
    creature.draw();
    // At rest the x scale moves by 0.02 per draw, from 0.2 to 0.22. The y scale is the breath
    // applied to its size: 0.5 * 1.05 = 0.525.
    EXPECT_FLOAT_EQ(creature.getScale().x, 0.22f);
    EXPECT_FLOAT_EQ(creature.getScale().y, 0.525f);
    EXPECT_EQ(creature.tint, 0xFFFFFFFFu);
    creature.velocity.x = 400;
    creature.draw();
    // At a speed of 400 the step is 0.2 in the other direction, from 0.22 to 0.02.
    EXPECT_FLOAT_EQ(creature.getScale().x, 0.02f);
    for (int i = 0; i < 5; ++i) {
        creature.draw();
    }
    // Three more draws would reach -0.58, so the value stops at -0.5 and the remaining draws leave
    // it there.
    EXPECT_FLOAT_EQ(creature.getScale().x, -0.5f);
}

} // namespace

namespace {

// A creature of the shipped kind and skeleton in the data folder, the skeleton
// loaded through the resource queue while the creature already lives.
class QuenvikSkeletonTest : public zr_test::SceneFixture {
protected:
    // The kinds are read from paths relative to the working folder, so the base has to switch to
    // the data folder before they are loaded.
    QuenvikSkeletonTest() : SceneFixture(InDataFolder{}) {
        startPhysics();
        loadQuenvikTypes(kinds);
    }

    // Engine steps until the condition holds; false when it does not within the limit.
    // The load queue runs only until the skeleton is there: the pictures behind it need a window.
    bool stepUntil(const std::function<bool()>& done, int limit = 600) {
        const zr_SpineResource* skeleton = zr_Resource::instance->findSpine("dog_01_normal");
        // The condition is checked before each step, so one that already holds runs no step at
        // all.
        for (int i = 0; i < limit && !done(); ++i) {
            manager().update();
            if (!skeleton->loaded) {
                zr_Resource::instance->update();
            }
            zr_Spine::instance->update();
        }
        return done();
    }

    QuenvikTypeMap kinds;
};

// The first step asks for the spawn before the skeleton has loaded: the
// skeleton plays it once it is there, and its completion and the rescue's
// event reach the creature.
TEST_F(QuenvikSkeletonTest, SpawnAskedForBeforeTheSkeletonPlaysAndTheRescueFinishes) {
    Quenvik creature(kinds.at("quenvik"));
    creature.setAnimationState(Quenvik::stateSpawn);
    // Guards the point of the test: with a skeleton already loaded, the early request would prove
    // nothing.
    ASSERT_FALSE(zr_Resource::instance->findSpine("dog_01_normal")->loaded);
    ASSERT_TRUE(stepUntil([&] { return creature.spawned; }));

    creature.joined = true;
    creature.setAnimationState(Quenvik::stateIdle);
    creature.rescue(30, -20);
    // The rescue has only started; from here the loaded skeleton has to play up to its event.
    EXPECT_FALSE(creature.finished);
    EXPECT_TRUE(stepUntil([&] { return creature.finished; }, 300));
}

// Attachments asked for before the skeleton exists are lost on the way: a
// leader made while its skeleton loads wears its crown once the skeleton is there.
TEST_F(QuenvikSkeletonTest, LeaderMadeBeforeItsSkeletonLoadsWearsItsCrown) {
    Quenvik creature(kinds.at("quenvik"));
    creature.setLeader(true);
    creature.setAnimationState(Quenvik::stateSpawn);
    ASSERT_TRUE(stepUntil([&] { return creature.spawned; }));
    // The condition never holds, so this simply runs 120 more steps, and its result is of no
    // interest. They give the attachments time to be applied after the spawn.
    stepUntil([] { return false; }, 120);
    const auto* skeleton = static_cast<zrspine::Skeleton*>(
        creature.engineEntity->getProperty("spine_skeleton").getValue<void*>());
    ASSERT_NE(skeleton, nullptr);
    const zrspine::Slot* hair = skeleton->findSlot("haare");
    ASSERT_NE(hair, nullptr);
    ASSERT_NE(hair->attachment(), nullptr);
    // setLeader() sends two crowns to this slot, and the second one is the one that must remain.
    EXPECT_EQ(hair->attachment()->name(), "krone_02_a");
}

} // namespace
