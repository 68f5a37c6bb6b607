#include "collision_fixture.h"

#include "zr_collision/src/zr_aabb_query_all.h"
#include "zr_collision/src/zr_aabb_query_one.h"
#include "zr_collision/src/zr_body_data.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_messages.h"

#include <gtest/gtest.h>

namespace {

using zr_test::CollisionFixture;

class CollisionTest : public CollisionFixture {};

// The worlds step every 60 / fps engine updates; no rate gives 60, and a rate
// above the engine's is held at 60. The scale is held within 10 to 10000 units a metre.
TEST_F(CollisionTest, StepDividerFollowsFps) {
    struct Case {
        const char* settings;
        std::uint32_t used;
        std::int32_t divider;
        double pixelPerMeter = 200.0;
    };
    for (const Case& c : {Case{"<fps>60</fps>", 60, 1}, Case{"<fps>30</fps>", 30, 2}, Case{"<fps>20</fps>", 20, 3},
                          Case{"<fps>45</fps>", 45, 1}, Case{"<fps>0</fps>", 60, 1}, Case{"<fps>-5</fps>", 60, 1},
                          Case{"<fps>120</fps>", 60, 1}, Case{"<fps>2147483648</fps>", 60, 1},
                          Case{"<pixel_per_meter>0</pixel_per_meter>", 60, 1, 10.0},
                          Case{"<pixel_per_meter>1e300</pixel_per_meter>", 60, 1, 10000.0}}) {
        start(c.settings);
        EXPECT_EQ(physics().getFps(), c.used) << c.settings;
        EXPECT_EQ(physics().getStepDivider(), c.divider) << c.settings;
        EXPECT_EQ(physics().getPixelPerMeter(), c.pixelPerMeter) << c.settings;
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
    }
}

// At fps 30 the world steps every second update by 1/30 s; in between the
// position shows 1/60 s of motion past the last step. An impulse J changes
// the velocity by J / m.
TEST_F(CollisionTest, HalfRateStepsAndExtrapolatesBetween) {
    start("<fps>30</fps><gravity_y>0</gravity_y>");
    zr_Entity* box = addBox(0, 0, 100); // 1 m square, density 10: 10 kg
    physics().update();                 // registers; counter 1: no step
    ASSERT_NE(body(box), nullptr);
    body(box)->SetLinearDamping(0.0f);
    EXPECT_FLOAT_EQ(body(box)->GetMass(), 10.0f);

    box->sendMessage(zr_Message(ZR_MESSAGE_APPLY_IMPULSE, false).addArgument("impulse", zr_PropertyValue(zr_Vector2{20, 0})));
    EXPECT_FLOAT_EQ(body(box)->GetLinearVelocity().x, 2.0f); // 20 / 10 m/s
    physics().update(); // steps by 1/30 s
    EXPECT_EQ(physics().getStepCounter(), 0);
    EXPECT_NEAR(position(box).x, 2.0f / 30 * 200, 1e-3);
    EXPECT_NEAR(velocity(box).x, 400.0f, 1e-3);
    physics().update(); // no step: 1/60 s ahead
    EXPECT_NEAR(position(box).x, (2.0f / 30 + 2.0f / 60) * 200, 1e-3);
    EXPECT_NEAR(body(box)->GetPosition().x, 2.0f / 30, 1e-6);
}

TEST_F(CollisionTest, KinematicBodyFollowsItsPropertiesAndDynamicOneOverwritesThem) {
    start("<gravity_y>0</gravity_y>");
    zr_Entity* platform = addBox(0, 0, 50, 1);
    zr_Entity* crate = addBox(1000, 0, 50, 2);
    physics().update();
    platform->getProperty("position").getValue<zr_Vector3>() = zr_Vector3{400, -200, 7};
    platform->getProperty("velocity").getValue<zr_Vector2>() = zr_Vector2{100, 0};
    platform->getProperty("rotation").getValue<double>() = 0.5;
    crate->setProperty("position", zr_PropertyValue(zr_Vector3{-300, 0, 3}));
    physics().update();

    EXPECT_NEAR(body(platform)->GetPosition().x, 2.0f + 0.5f / 60, 1e-5); // placed, then one step at 0.5 m/s
    EXPECT_NEAR(body(platform)->GetPosition().y, -1.0f, 1e-5);
    EXPECT_NEAR(body(platform)->GetAngle(), 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(body(platform)->GetLinearVelocity().x, 0.5f);
    EXPECT_FLOAT_EQ(position(platform).z, 7.0f);

    EXPECT_FLOAT_EQ(position(crate).x, 1000.0f); // the body wins
    EXPECT_FLOAT_EQ(position(crate).z, 3.0f);
}

// Each owner hears of each touching contact, with its own fixture as "self":
// the ground under two boxes hears twice. Deleting a box ends its contact for
// both owners before the body goes.
TEST_F(CollisionTest, ContactMessagesReachBothOwners) {
    start();
    zr_Entity* ground = addGround(-1000, 200, 1000, 300);
    // Triangles standing on their base: one fixture, one contact each.
    const zr_Vector2List wedge{{-50, 50}, {50, 50}, {0, -50}};
    zr_Entity* left = addBody(new zr_CollisionPolygonComponent, -200, 150, wedge);
    zr_Entity* right = addBody(new zr_CollisionPolygonComponent, 200, 150, wedge);
    auto* groundHeard = addRecorder(ground);
    auto* leftHeard = addRecorder(left);
    auto* rightHeard = addRecorder(right);
    steps(30);

    ASSERT_EQ(groundHeard->heard.size(), 2u);
    for (const auto& m : groundHeard->heard) {
        EXPECT_EQ(m.id, ZR_MESSAGE_CONTACT_BEGIN);
        EXPECT_EQ(m.self->entity, ground);
        EXPECT_EQ(m.self->fixture->GetBody(), body(ground));
        EXPECT_EQ(m.self->tag, static_cast<std::int32_t>(zr_StringHash("chain").GetHash()));
    }
    EXPECT_NE(groundHeard->heard[0].other->entity, groundHeard->heard[1].other->entity);
    ASSERT_EQ(leftHeard->heard.size(), 1u);
    EXPECT_EQ(leftHeard->heard[0].other->entity, ground);
    EXPECT_EQ(leftHeard->heard[0].self->tag, static_cast<std::int32_t>(zr_StringHash("polygon").GetHash()));
    EXPECT_EQ(rightHeard->heard.size(), 1u);
    EXPECT_EQ(leftHeard->heard[0].self->contacts.size(), 1u);
    EXPECT_EQ(groundHeard->heard[0].self->contacts.size(), 2u);

    std::vector<std::int32_t> leftIds;
    leftHeard->hook = [&](const zr_Message& m) { leftIds.push_back(m.id); };
    left->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    manager().update();
    // The box's component destroyed the body on the deletion notice, ending the contact.
    EXPECT_EQ(leftIds, (std::vector<std::int32_t>{ZR_MESSAGE_CONTACT_END, ZR_MESSAGE_ENTITY_DELETED}));
    ASSERT_EQ(groundHeard->heard.size(), 3u);
    EXPECT_EQ(groundHeard->heard[2].id, ZR_MESSAGE_CONTACT_END);
    EXPECT_EQ(groundHeard->heard[2].self->contacts.size(), 1u);
    EXPECT_EQ(physics().getWorld(0)->GetBodyCount(), 2);
    steps(2);
}

}  // namespace
