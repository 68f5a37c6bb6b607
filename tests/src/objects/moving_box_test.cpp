/*
 * Checks how moving platforms are built, follow waypoints, react to triggers and carry a creature.
 * A platform's step() reads its position from its polygon and sets the polygon's velocity; the
 * physics step after it does the moving, so the two have to alternate. The polygon sits 2 below
 * the given y, which is why many platforms here start at -2 to stand at 0.
 */
#include "objects/moving_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "game/global_random.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class MovingBoxTest : public zr_test::LevelFixture {
protected:
    MovingBox* platform(std::int32_t x, std::int32_t y, double speed, bool oneTime, bool oneWay,
                        const std::vector<zr_Vector2>& path = {}, std::int32_t size = 128) {
        // The constructor enters the start as the first waypoint, so path holds only those after
        // it.
        auto* p = new MovingBox(x, y, size, size, speed, oneTime, oneWay);
        for (const zr_Vector2& point : path) {
            p->addWaypoint(point.x, point.y);
        }
        map->entities.push_back(p);
        return p;
    }
    // Platform steps each followed by the physics, as level and engine steps alternate.
    void run(const std::vector<MovingBox*>& platforms, int count) {
        for (int i = 0; i < count; ++i) {
            for (MovingBox* p : platforms) {
                p->step();
            }
            steps(1);
        }
    }
    static zr_Vector2 polygonVelocity(const MovingBox& p) {
        return p.polygon->getProperty("velocity").getValue<zr_Vector2>();
    }
};

TEST_F(MovingBoxTest, GroundOfTheGrownSizeOnAKinematicBodyTwoBelowItsY) {
    // Seeding twice lets this outline and the constructor's draw the same random numbers; another
    // draw ahead of the outline in the constructor would break the match.
    seedRandom(77);
    const zr_Vector2List outline = createGroundOutline(132, 130);
    seedRandom(77);
    MovingBox* p = platform(300, 400, 1.0, false, false, {}, 100);
    EXPECT_EQ(p->kind, "moving_box");
    EXPECT_EQ(p->width, 32.0f);
    EXPECT_EQ(p->shape->getX(), 300);
    EXPECT_EQ(p->shape->getY(), 400);
    // The 100 asked for grows to 132. The outline is 130 high and placed at 402, so its bottom
    // meets the shape's at 532.
    EXPECT_EQ(p->shape->getSize().x, 132);
    EXPECT_EQ(p->shape->getSize().y, 132);
    EXPECT_EQ(p->waypoints, (std::vector<zr_Vector2>{{300, 400}}));
    ASSERT_NE(p->polygon, nullptr);
    EXPECT_EQ(p->polygon->getProperty("vertices").getValue<zr_Vector2List>(), outline);
    EXPECT_EQ(p->polygon->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{300.0f, 402.0f, 60.0f}));
    // 1 is Box2D's kinematic type, which moves by its velocity and is not pushed by other bodies.
    EXPECT_EQ(p->polygon->getProperty("b2body_type").getValue<std::int32_t>(), 1);
    EXPECT_TRUE(p->polygon->getProperty("zr_polygon.fixed_texture").getValue<bool>());
    EXPECT_EQ(p->polygon->getProperty("collision_category").getValue<std::uint32_t>(), 0x8000u);
    ASSERT_NE(body(p->polygon), nullptr);
    EXPECT_EQ(body(p->polygon)->GetType(), b2_kinematicBody);

    // From the first step on, the platform stands where its polygon is.
    run({p}, 1);
    EXPECT_EQ(p->y, 402.0f);
    EXPECT_EQ(p->shape->getY(), 402);
}

TEST_F(MovingBoxTest, PathRules) {
    struct Case {
        const char* label;
        bool oneTime, oneWay;
        std::vector<zr_Vector2> path;
        std::int32_t trigger; // a trigger after 60 steps; 1000 for none
        int steps;            // steps in all
        zr_Vector2 end;       // where the platform ends, within 12 units
        double speed;         // the speed it ends with
    };
    // Speed 2 is 100 units a second, about 1.67 a step. In the last case 59 moving steps lead to
    // 98; the trigger then turns the velocity away from the waypoint, and 140 steps take off 233,
    // ending at -135.
    const Case cases[] = {
        {"after its last waypoint it heads for the start", false, false, {{200, 0}}, 1000, 150, {138, 0}, 2.0},
        {"one-way stays at its last waypoint", false, true, {{200, 0}, {200, 100}}, 1000, 400, {200, 100}, 0.0},
        {"one-time stops at the start until triggered", true, false, {{200, 0}}, 1000, 120, {0, 0}, 0.0},
        {"one-time goes on to the next waypoint and stops there", true, false, {{200, 0}, {200, 200}}, 2, 400,
         {200, 0}, 0.0},
        {"no waypoints: it stays at its start", false, false, {}, 1000, 200, {0, 0}, 2.0},
        {"no waypoints, one-way: it stops at once", false, true, {}, 1000, 200, {0, 0}, 0.0},
        {"a negative trigger drives it away for good", false, false, {{200, 0}}, -2, 200, {-135, 0}, -2.0},
    };
    for (const Case& c : cases) {
        map->deleteLevelObjects();
        MovingBox* p = platform(0, -2, 2.0, c.oneTime, c.oneWay, c.path);
        // These 60 steps run in each case, so a case's total must not be smaller.
        run({p}, 60);
        if (c.trigger != 1000) {
            // The argument becomes the new speed, sign included.
            p->trigger(c.trigger);
        }
        run({p}, c.steps - 60);
        EXPECT_NEAR(p->x, c.end.x, 12.0f) << c.label;
        EXPECT_NEAR(p->y, c.end.y, 12.0f) << c.label;
        EXPECT_EQ(p->speed, c.speed) << c.label;
    }
}

TEST_F(MovingBoxTest, VelocityAims50UnitsPerSecondPerSpeedAtTheWaypoint) {
    // On its first step the platform stands on its start and heads for it: no velocity yet.
    MovingBox* p = platform(0, -2, 1.0, false, false, {{300, 400}});
    run({p}, 1);
    EXPECT_EQ(polygonVelocity(*p), (zr_Vector2{0.0f, 0.0f}));
    run({p}, 1);
    const zr_Vector2 v = polygonVelocity(*p);
    // The way to (300, 400) is 500 long, so the direction is (0.6, 0.8), and times 50 it gives
    // (30, 40).
    EXPECT_NEAR(v.x, 30.0f, 1e-3f);
    EXPECT_NEAR(v.y, 40.0f, 1e-3f);
    p->trigger(0);
    run({p}, 1);
    EXPECT_EQ(polygonVelocity(*p), (zr_Vector2{0.0f, 0.0f}));
}

TEST_F(MovingBoxTest, OneTimeStopsOfOnePlatformLeaveAnotherMoving) {
    // A one-time platform on a path of one waypoint stops once at its start;
    // after a trigger it keeps moving there, whatever other platforms stop meanwhile.
    MovingBox* single = platform(0, -2, 1.0, true, false);
    run({single}, 1);
    ASSERT_EQ(single->speed, 0.0);
    single->trigger(1);
    MovingBox* other = platform(1000, -2, 1.0, true, false, {{1500, 0}});
    // other steps first and stops at its own start in this round, so a stop kept in state shared
    // by platforms would show in single's step right after.
    run({other, single}, 1);
    EXPECT_EQ(other->speed, 0.0);
    EXPECT_EQ(single->speed, 1.0);
}

TEST_F(MovingBoxTest, CreatureStandingOnAMovingPlatformIsCarried) {
    map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d()));
    zr_test::ManualEngineClock clock;
    // At speed 0 it waits while the creature falls onto it from 150 above.
    MovingBox* p = platform(0, 4000, 0.0, false, false, {{3000, 4000}}, 512);
    Quenvik* rider = map->addQuenvik("quenvik", 200, 3850, true);
    rider->joined = true;
    const auto levelStep = [&] {
        clock.advanceMs(17);
        map->update();
        steps(1);
    };
    for (int i = 0; i < 90; ++i) { // it lands and settles
        levelStep();
    }
    ASSERT_FALSE(rider->airborne);
    p->trigger(1);
    const float riderStart = rider->x;
    const float platformStart = p->x;
    for (int i = 0; i < 120; ++i) {
        levelStep();
        // Distances travelled are compared, so the place where the rider came to rest does not
        // matter.
        ASSERT_NEAR(rider->x - riderStart, p->x - platformStart, 2.0f) << "step " << i;
    }
    // At speed 1, 120 steps make about 100 units. Without this check a platform standing still
    // would pass the loop.
    EXPECT_GT(p->x - platformStart, 90.0f);
}

TEST_F(MovingBoxTest, LoaderReadsSpeedFlagsAndWaypointsFromChildrenWithAttributes) {
    load(R"(<?xml version="1.0"?><Map><Entities>
        <MovingBox x="10" y="20" width="64" height="128" speed="2.5" onetime="3" oneway="0">
          <Point x="100" y="200"/><Point/><Whatever y="-5"/>
        </MovingBox>
        <MovingBox/>
        </Entities></Map>)");
    ASSERT_EQ(map->entities.size(), 2u);
    auto* p = dynamic_cast<MovingBox*>(map->entities.front());
    auto* plain = dynamic_cast<MovingBox*>(map->entities.back());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(p->speed, 2.5);
    EXPECT_TRUE(p->oneTime);
    EXPECT_FALSE(p->oneWay);
    // The platform's own point comes first. A child without attributes adds nothing; one with an
    // attribute adds a waypoint whatever its name, with 0 for a missing coordinate.
    EXPECT_EQ(p->waypoints, (std::vector<zr_Vector2>{{10, 20}, {100, 200}, {0, -5}}));
    EXPECT_EQ(plain->speed, 1.0);
    EXPECT_FALSE(plain->oneTime || plain->oneWay);
    EXPECT_EQ(plain->waypoints.size(), 1u);
}

} // namespace
