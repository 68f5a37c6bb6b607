/*
 * Tests how entity properties and messages turn into Box2D bodies, fixtures and contacts, and what
 * comes back from them. The scenes are made with the fixture's add helpers, advanced by a set
 * number of updates, and checked both through properties and on the Box2D body itself. Entities
 * use scene units and Box2D uses metres, 200 units to one, which is the conversion behind the
 * expected distances. Hooks on a recorder look at or change the scene in the middle of a step,
 * when the world is locked.
 */
#include "collision_fixture.h"

#include "zr_collision/src/components/zr_collision_player_component.h"
#include "zr_collision/src/components/zr_property_access.h"
#include "zr_collision/src/zr_collision_creator.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messages.h"
#include "zr_property/zr_property_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using zr_test::CollisionFixture;

class CollisionComponentTest : public CollisionFixture {};

TEST_F(CollisionComponentTest, CreatorDefaultsAndPolygonFixtures) {
    start();
    factory().registerCreator(new zr_CollisionCreator);
    zr_PropertyMap properties;
    properties["vertices"] = zr_PropertyValue(zr_Vector2List{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // Only the outline is given, so the other values checked below are defaults.
    zr_Entity* entity = factory().create("zr_collision", properties);
    root()->addChild(entity);
    EXPECT_EQ(position(entity), (zr_Vector3{0, 0, 0}));
    EXPECT_EQ(entity->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 1}));
    b2Body* b = body(entity);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetType(), b2_dynamicBody);
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_EQ(fixtureCount(b), 2); // one per triangle of the square
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.5f);
        EXPECT_FLOAT_EQ(f->GetDensity(), 10.0f);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    }
}

// Outlines Box2D cannot take are left out instead of aborting the process.
TEST_F(CollisionComponentTest, UnusableOutlinesGiveNoFixture) {
    start();
    struct Case {
        bool chain;
        zr_Vector2List outline;
        int fixtures;
    };
    // A square polygon counts 2 because it is cut into two triangles, while a chain is one fixture
    // however many points it has. Box2D's slop is 0.005 m, or 1 unit here: the small chain's
    // points are at most 0.5 apart and collapse, whereas the five-point chain loses the point 0.4
    // away and the repeated first one and still has three.
    const Case cases[] = {
        {false, {{0, 0}, {100, 0}}, 0},                              // two points
        {false, {{0, 0}, {100, 0}, {200, 0}}, 0},                    // collinear
        {true, {{0, 0}, {100, 0}}, 0},                               // chain of two points
        {true, {{0, 0}, {0.5f, 0}, {0.2f, 0.4f}}, 0},                // points within the slop
        {true, {{0, 0}, {100, 0}, {100.4f, 0}, {100, 100}, {0, 0}}, 1}, // near repeats dropped
        {true, {{0, 0}, {NAN, 0}, {100, 100}}, 0},                   // not finite
        // Too far out for Box2D's single-precision mass arithmetic (200 units a metre).
        {false, {{0, 0}, {1e12f, 0}, {1e12f, 1e12f}, {0, 1e12f}}, 0},
        {true, {{0, 0}, {1e30f, 0}, {1e30f, 1e30f}, {0, 1e30f}}, 0},
        {false, {{0, 0}, {2e8f, 0}, {2e8f, 2e8f}, {0, 2e8f}}, 2},   // a million metres square still counts
    };
    for (const Case& c : cases) {
        // The cast gives both branches a common type; pointers to two different derived classes
        // would not compile here.
        zr_CollisionComponent* component = c.chain ? static_cast<zr_CollisionComponent*>(new zr_CollisionChainComponent)
                                                   : new zr_CollisionPolygonComponent;
        // The body has to exist even when the outline is refused, as fixtureCount() reads through
        // the pointer.
        zr_Entity* entity = addBody(component, 0, 0, c.outline);
        EXPECT_EQ(fixtureCount(body(entity)), c.fixtures) << c.outline.size() << (c.chain ? " chain" : " polygon");
    }
}

TEST_F(CollisionComponentTest, PolygonCheckTable) {
    struct Case {
        std::vector<b2Vec2> points;
        bool valid;
    };
    // These points are in metres. Box2D welds points closer than half its slop, 0.0025 m, so the
    // pair 0.001 m apart leaves only two corners; nine points exceed its limit of eight. The inner
    // point does no harm, because the hull keeps the four outer corners.
    const Case cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, true},
        {{{0, 0}, {1, 0}, {2, 0}}, false},                 // no area
        {{{0, 0}, {0.001f, 0}, {0, 1}}, false},           // two points welded
        {{{0, 0}, {1, 0}}, false},                         // too few
        {std::vector<b2Vec2>(9, b2Vec2(0, 0)), false},     // too many
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, true}, // an inner point: its hull
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(zr_ShapeCheck::polygon(c.points.data(), static_cast<int>(c.points.size()), problem), c.valid)
            << c.points.size() << " " << problem;
    }
}

// A chain keeps a box out whichever way its outline is listed.
TEST_F(CollisionComponentTest, GroundHoldsBoxesForEitherWinding) {
    start();
    for (bool clockwise : {false, true}) {
        zr_Entity* ground = addGround(-1000, 200, 1000, 300, clockwise);
        zr_Entity* box = addBox(0, 100, 50);
        steps(90);
        // The ground's top is at 200 and the box's half size is 50, so its centre rests at 150. It
        // starts 50 units higher, and 90 updates give it 1.5 s to fall and settle.
        EXPECT_NEAR(position(box).y, 150.0f, 5.0f) << clockwise;
        // removeChild() only detaches, so the test deletes both entities itself. The update after
        // that would touch freed components if the module still held them.
        root()->removeChild(ground);
        root()->removeChild(box);
        delete ground;
        delete box;
        steps(1);
    }
}

TEST_F(CollisionComponentTest, FilterTable) {
    start();
    struct Case {
        std::int16_t groupA, groupB;
        std::uint16_t categoryA, maskA, categoryB, maskB;
        bool collide;
    };
    // Equal groups other than zero decide by their sign; otherwise each side's category must meet
    // the other's mask. For two chains 2 & 0xFFFD is 0, so they pass through each other; for chain
    // and box 1 & 0xFFFD and 2 & 0xFFFF are both non-zero.
    const Case cases[] = {
        {3, 3, 1, 0, 1, 0, true},               // equal positive group wins over bits
        {-3, -3, 1, 0xFFFF, 1, 0xFFFF, false},  // equal negative group never
        {0, 0, 2, 0xFFFD, 2, 0xFFFD, false},    // two chains
        {0, 0, 2, 0xFFFD, 1, 0xFFFF, true},     // chain and box
        {1, 2, 1, 0xFFFF, 1, 0xFFFF, true},     // different groups: the bits
    };
    b2World* world = physics().getWorld(0);
    b2BodyDef definition;
    b2Body* holder = world->CreateBody(&definition);
    b2CircleShape shape;
    shape.m_radius = 1;
    for (const Case& c : cases) {
        b2FixtureDef a;
        a.shape = &shape;
        a.filter.categoryBits = c.categoryA;
        a.filter.maskBits = c.maskA;
        a.filter.groupIndex = c.groupA;
        b2FixtureDef b = a;
        b.filter.categoryBits = c.categoryB;
        b.filter.maskBits = c.maskB;
        b.filter.groupIndex = c.groupB;
        // Both fixtures can sit on one body, which Box2D would never collide with itself, because
        // the filter is asked directly and no step is run.
        b2Fixture* fa = holder->CreateFixture(&a);
        b2Fixture* fb = holder->CreateFixture(&b);
        EXPECT_EQ(physics().ShouldCollide(fa, fb), c.collide);
        holder->DestroyFixture(fa);
        holder->DestroyFixture(fb);
    }
    world->DestroyBody(holder);
}

TEST_F(CollisionComponentTest, ChainDefaultsKeepChainsApart) {
    start();
    zr_Entity* ground = addGround(-100, 0, 100, 100);
    b2Filter filter = body(ground)->GetFixtureList()->GetFilterData();
    EXPECT_EQ(filter.categoryBits, 2);
    EXPECT_EQ(filter.maskBits, 0xFFFD);
    EXPECT_FLOAT_EQ(body(ground)->GetFixtureList()->GetFriction(), 1.0f);
}

// Impulse (J / m) and force only move dynamic bodies; mask and category bits
// reach every fixture, all bits without "data".
TEST_F(CollisionComponentTest, PushesAndFilterBits) {
    start("<gravity_y>0</gravity_y>");
    zr_Entity* crate = addBox(0, 0, 100);         // 10 kg, two fixtures
    zr_Entity* wall = addBox(1000, 0, 100, 0);    // static
    zr_Entity* lift = addBox(-1000, 0, 100, 1);   // kinematic
    // Both messages take their vector as "impulse", the force one included.
    const auto push = [](zr_Entity* e, std::int32_t id, zr_Vector2 v) {
        e->sendMessage(zr_Message(id, false).addArgument("impulse", zr_PropertyValue(v)));
    };
    for (zr_Entity* e : {crate, wall, lift}) {
        push(e, ZR_MESSAGE_APPLY_IMPULSE, {0, -30});
    }
    // -30 N·s on 10 kg gives -3 m/s, at once and without a step.
    EXPECT_FLOAT_EQ(body(crate)->GetLinearVelocity().y, -3.0f);
    EXPECT_FLOAT_EQ(body(wall)->GetLinearVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(body(lift)->GetLinearVelocity().y, 0.0f);

    // Speed and damping are cleared so that the next reading comes from the force alone: 60 N on
    // 10 kg for 1/60 s gives 0.1 m/s.
    body(crate)->SetLinearVelocity(b2Vec2(0, 0));
    body(crate)->SetLinearDamping(0);
    push(crate, ZR_MESSAGE_APPLY_FORCE, {60, 0});
    physics().update();
    EXPECT_NEAR(body(crate)->GetLinearVelocity().x, 60.0f / 10 / 60, 1e-5); // F / m × dt

    crate->sendMessage(zr_Message(ZR_MESSAGE_SET_COLLISION_MASK, false).addArgument("data", zr_PropertyValue(std::int32_t{0})));
    crate->sendMessage(zr_Message(ZR_MESSAGE_SET_COLLISION_CATEGORY, false).addArgument("data", zr_PropertyValue(std::int32_t{4})));
    for (b2Fixture* f = body(crate)->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().maskBits, 0);
        EXPECT_EQ(f->GetFilterData().categoryBits, 4);
    }
    crate->sendMessage(zr_Message(ZR_MESSAGE_SET_COLLISION_MASK, false));
    EXPECT_EQ(body(crate)->GetFixtureList()->GetFilterData().maskBits, 0xFFFF);
}

// 20200 holds until the next update; "collision_disabled" rules there.
TEST_F(CollisionComponentTest, ActiveFlagFollowsCollisionDisabled) {
    start();
    zr_Entity* crate = addBox(0, 0, 50);
    physics().update();
    crate->sendMessage(zr_Message(ZR_MESSAGE_SET_BODY_ACTIVE, false).addArgument("data", zr_PropertyValue(false)));
    EXPECT_FALSE(body(crate)->IsEnabled());
    physics().update();
    EXPECT_TRUE(body(crate)->IsEnabled());
    // getValue() gives a reference, so this changes the stored property in place.
    crate->getProperty("collision_disabled").getValue<bool>() = true;
    // Without "data" the message leaves the body enabled, even with the property already true; the
    // property takes hold at the next update.
    crate->sendMessage(zr_Message(ZR_MESSAGE_SET_BODY_ACTIVE, false));
    EXPECT_TRUE(body(crate)->IsEnabled());
    physics().update();
    EXPECT_FALSE(body(crate)->IsEnabled());
}

TEST_F(CollisionComponentTest, BodyMadeInItsWorldAndDestroyedThere) {
    start();
    // World 0 is there from the start, and creating a number already in use gives null.
    ASSERT_EQ(physics().createWorld(0), nullptr);
    ASSERT_NE(physics().createWorld(5), nullptr);
    zr_Entity* crate = addBody(new zr_CollisionPolygonComponent, 0, 0, {{0, 0}, {10, 0}, {0, 10}},
                               [](zr_Entity& e) { e.setProperty("b2_world", zr_PropertyValue(std::int32_t{5})); });
    EXPECT_EQ(physics().getWorld(5)->GetBodyCount(), 1);
    root()->removeChild(crate);
    // Detaching alone destroys the body, before the entity is deleted and without an update.
    EXPECT_EQ(physics().getWorld(5)->GetBodyCount(), 0);
    delete crate;
    steps(1);
}

// A component attached and deleted before the next update is never registered.
TEST_F(CollisionComponentTest, AttachThenDeleteInOneStep) {
    start();
    zr_Entity* crate = addBox(0, 0, 50);
    root()->removeChild(crate);
    delete crate;
    steps(2);
    EXPECT_TRUE(physics().getRegisteredComponents().empty());
    EXPECT_EQ(physics().getWorld(0)->GetBodyCount(), 0);
}

// A handler that tears a body down inside the step (world locked): the body
// goes right after the step, and nothing reads the freed component.
TEST_F(CollisionComponentTest, DestroyDuringContact) {
    start();
    addGround(-1000, 200, 1000, 300);
    // The triangle's base is at 149 + 50 = 199, one unit above the ground, so contact begins well
    // within the thirty updates. A triangle is also a single fixture.
    zr_Entity* crate = addBody(new zr_CollisionPolygonComponent, 0, 149, {{-50, 50}, {50, 50}, {0, -50}});
    auto* recorder = addRecorder(crate);
    bool torn = false;
    recorder->hook = [&](const zr_Message& m) {
        if (m.id == ZR_MESSAGE_CONTACT_BEGIN && !torn) {
            torn = true;
            // The recorder is passed over because its own hook is running. The loop ends right
            // after the removal, so it never walks on through a collection that has just changed.
            for (const auto& [id, component] : crate->getComponents()) {
                if (component != recorder) {
                    // removeComponent() hands the component back, and the caller has to delete it.
                    delete crate->removeComponent(id);
                    break;
                }
            }
            // Attaching inside the step makes no body.
            addBox(500, 0, 10);
        }
    };
    steps(30);
    // The hook refers to locals of this test, while the recorder lives on until the fixture's
    // teardown, where more messages can arrive.
    recorder->hook = nullptr;
    ASSERT_TRUE(torn);
    EXPECT_EQ(body(crate), nullptr);
    EXPECT_EQ(physics().getWorld(0)->GetBodyCount(), 1); // the ground
}

class PlayerTest : public CollisionFixture {
protected:
    zr_Entity* addPlayer(float x, float y) {
        // No outline is needed: the player component makes its own fixtures, with the radius taken
        // from "collision_size".
        return addBody(new zr_CollisionPlayerComponent, x, y, {});
    }
    static bool flag(zr_Entity* e, const char* name) { return e->getProperty(name).getValue<bool>(); }
};

TEST_F(PlayerTest, GroundedOnTheFloorAirborneAbove) {
    start();
    addGround(-1000, 200, 1000, 300);
    zr_Entity* creature = addPlayer(0, 150);
    steps(60);
    EXPECT_TRUE(flag(creature, "grounded"));
    EXPECT_FLOAT_EQ(body(creature)->GetLinearDamping(), 0.01f);
    // The contact list also holds pairs that do not touch and pairs with a sensor, so only solid,
    // touching ones are checked.
    for (b2ContactEdge* edge = body(creature)->GetContactList(); edge; edge = edge->next) {
        if (edge->contact->IsTouching() && !edge->contact->GetFixtureA()->IsSensor() && !edge->contact->GetFixtureB()->IsSensor()) {
            // Box2D mixes friction as the root of the product: 1.0 from the chain and 0.8 from the
            // creature give about 0.89.
            EXPECT_FLOAT_EQ(edge->contact->GetFriction(), std::sqrt(1.0f * 0.8f));
        }
    }
    // The property may not exist before a first hard hit, so its presence is asked first.
    EXPECT_FALSE(creature->hasProperty("crushed") && flag(creature, "crushed"));

    // This is in metres: -5 is y = -1000 in the scene, far above the floor. The body is woken as
    // well, since a sleeping one would not be simulated.
    body(creature)->SetTransform(b2Vec2(0, -5), 0);
    body(creature)->SetAwake(true);
    steps(2);
    EXPECT_FALSE(flag(creature, "grounded"));
    EXPECT_FLOAT_EQ(body(creature)->GetLinearDamping(), 0.9f);
}

// A 100 kg block falling at 20 m/s onto a creature hits it with well over 100 N·s.
// A radius Box2D cannot take leaves the creature without fixtures instead of aborting.
TEST_F(PlayerTest, UnusableRadiusGivesNoFixtures) {
    start();
    // 1e30 still fits a float but is far too large a radius, while 1e300 is finite only as a
    // double.
    for (const double size : {0.0, -0.3, double{NAN}, double{INFINITY}, 1e30, 1e300}) {
        zr_Entity* creature = addBody(new zr_CollisionPlayerComponent, 0, 0, {}, [&](zr_Entity& e) {
            e.setProperty("collision_size", zr_PropertyValue(size));
        });
        ASSERT_NE(body(creature), nullptr) << size;
        EXPECT_EQ(fixtureCount(body(creature)), 0) << size;
    }
    steps(5);
    EXPECT_EQ(fixtureCount(body(addPlayer(0, 0))), 2) << "the default radius";
}

// Doubles beyond the target's range are held at its ends; NaN, which no integer holds,
// gives the fallback.
TEST_F(CollisionComponentTest, PropertyNumbersFromDoublesStayWithinTheTargetType) {
    const double most = std::numeric_limits<double>::max();
    // Converting a double outside an integer's range is undefined in C++, so the value has to be
    // held before the cast.
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::int32_t>(1e300, 7), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::int32_t>(-most, 7), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::int32_t>(NAN, 7), 7);
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::int32_t>(-2.9, 7), -2);
    // Held at 0 instead of wrapping round to the largest unsigned value.
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::uint32_t>(-1.0, 7u), 0u);
    // 2^63 is one above the largest 64-bit integer, and that integer itself rounds up to 2^63 as a
    // double, so a plain "greater than the maximum" test would let it through.
    EXPECT_EQ(zr_PropertyAccess::fromDouble<std::int64_t>(0x1p63, 7), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(zr_PropertyAccess::fromDouble<float>(-1e300, 7.0f), -std::numeric_limits<float>::max());
    // A float can hold NaN, so the fallback is not used. For bool, NaN counts as true because it
    // is not equal to zero.
    EXPECT_TRUE(std::isnan(zr_PropertyAccess::fromDouble<float>(NAN, 7.0f)));
    EXPECT_TRUE(zr_PropertyAccess::fromDouble<bool>(NAN, false));

    zr_Entity entity("e");
    entity.setProperty("far", zr_PropertyValue(1e300));
    EXPECT_EQ(zr_PropertyAccess::number<std::int32_t>(entity, "far", 0), std::numeric_limits<std::int32_t>::max());
}

TEST_F(PlayerTest, HardHitCrushes) {
    start();
    addGround(-1000, 200, 1000, 300);
    zr_Entity* creature = addPlayer(0, 200);
    steps(10);
    EXPECT_FALSE(creature->hasProperty("crushed"));
    // A square of 0.5 m at density 100 weighs 25 kg, so at 20 m/s it carries 500 N·s.
    zr_Entity* crate = addBody(new zr_CollisionPolygonComponent, 0, -300, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}},
                               [](zr_Entity& e) { e.setProperty("b2fixture_density", zr_PropertyValue(100.0)); });
    physics().update();
    // 20 m/s is about 67 units an update, so ten updates are enough to cross the 450 units from
    // the crate's lower edge to the floor.
    body(crate)->SetLinearVelocity(b2Vec2(0, 20));
    steps(10);
    ASSERT_TRUE(creature->hasProperty("crushed"));
    EXPECT_TRUE(flag(creature, "crushed"));
}

// A new contact with a wall gets little friction and the body air damping,
// before the step solves it.
TEST_F(PlayerTest, WallContactSlides) {
    start("<gravity_y>0</gravity_y>");
    addGround(100, -1000, 300, 1000); // a wall to the right
    zr_Entity* creature = addPlayer(0, 0);
    auto* recorder = addRecorder(creature);
    // -1 is no valid friction or damping, so the checks at the end fail if the hook never sees the
    // contact.
    float friction = -1;
    float damping = -1;
    recorder->hook = [&](const zr_Message& message) {
        const zr_test::HeardMessage& m = recorder->heard.back();
        // Only the fixture tagged "player" counts, as the creature has a second one whose contacts
        // would overwrite the readings.
        if (message.id == ZR_MESSAGE_CONTACT_BEGIN && m.self->tag == static_cast<std::int32_t>(zr_StringHash("player").GetHash())) {
            friction = m.contact->GetFriction();
            damping = body(creature)->GetLinearDamping();
        }
    };
    physics().update();
    // 3 m/s is 10 units an update, so thirty updates bring the creature to the wall at x = 100
    // even with damping.
    body(creature)->SetLinearVelocity(b2Vec2(3, 0));
    steps(30);
    recorder->hook = nullptr;
    EXPECT_FLOAT_EQ(friction, 0.01f);
    EXPECT_FLOAT_EQ(damping, 0.9f);
}

} // namespace
