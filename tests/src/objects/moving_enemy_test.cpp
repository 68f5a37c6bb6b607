/*
 * Checks patrolling enemies: the physics body each kind is built with, the path it walks or floats
 * over many engine steps, and what its touch and a blast do. The fixture builds an enemy, hands it
 * the level and drives it through run, which moves the bodies before the level objects take their
 * step. Level updates are left out of run, so an enemy flagged for removal can still be read; the
 * blast test calls them itself.
 */
#include "objects/ban_ban.h"
#include "objects/herp_derp.h"
#include "objects/shark.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <string>

#include "hazard_fixture.h"
#include "objects/bomb.h"
#include "objects/box.h"

namespace {

class MovingEnemyTest : public zr_test::HazardFixture {
protected:
    Box* ground(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        return object<Box>(x, y, w, h, true, true, true, true, true, std::string("ground.png"));
    }
    template <class T>
    T* enemy(std::int32_t x, std::int32_t y, std::int32_t range) {
        T* made = object<T>(x, y, range);
        made->map = map.get();
        return made;
    }
    // Engine steps (physics, then components) each followed by the enemies' level step.
    void run(int count, const std::function<void()>& each = {}) {
        for (int i = 0; i < count; ++i) {
            steps(1);
            for (Entity* object : map->entities) {
                object->step();
            }
            // The default argument is an empty function, which tests false, so callers that just
            // want time to pass can leave it out.
            if (each) {
                each();
            }
        }
    }
};

TEST_F(MovingEnemyTest, EachKindStandsOnADynamicBodyThatMeetsOnlyGroundDoorsAndLocks) {
    struct Case {
        const char* skeleton;
        std::function<MovingEnemy*()> make;
        float width, height;
        bool floating;
        float gravity;
        float damping;
        float shapeY; // top of the game-side shape
    };
    const Case cases[] = {
        {"enemy001", [this] { return enemy<BanBan>(100, 200, 300); }, 140, 90, false, 1.0f, 0.01f, 242},
        {"enemy003", [this] { return enemy<HerpDerp>(100, 200, 300); }, 200, 80, true, 0.0f, 0.9f, 250},
        {"enemy002", [this] { return enemy<Shark>(100, 200, 300); }, 100, 100, true, 0.0f, 0.9f, 160},
    };
    for (const Case& c : cases) {
        MovingEnemy* e = c.make();
        EXPECT_EQ(text(e->engineEntity, "spine"), c.skeleton);
        EXPECT_EQ(e->width, c.width);
        EXPECT_EQ(e->height, c.height);
        EXPECT_EQ(e->floating, c.floating);
        EXPECT_FALSE(e->solid);
        EXPECT_TRUE(e->destructible);
        EXPECT_EQ(e->direction, 1);
        EXPECT_EQ(e->shape->getY(), static_cast<std::int32_t>(c.shapeY)) << c.skeleton;
        b2Body* physical = body(e->engineEntity);
        ASSERT_NE(physical, nullptr) << c.skeleton;
        EXPECT_EQ(physical->GetType(), b2_dynamicBody);
        EXPECT_FLOAT_EQ(physical->GetGravityScale(), c.gravity);
        EXPECT_FLOAT_EQ(physical->GetLinearDamping(), c.damping);
        // Box2D keeps positions in its own unit, so they are scaled to pixels first: 100 + 16
        // gives 116 and 200 + 32 gives 232.
        const float ppm = static_cast<float>(physics().getPixelPerMeter());
        EXPECT_NEAR(physical->GetPosition().x * ppm, 116.0f, 0.01f) << "the body starts at (x + 16, y + 32)";
        EXPECT_NEAR(physical->GetPosition().y * ppm, 232.0f, 0.01f);
        const b2Filter filter = physical->GetFixtureList()->GetFilterData();
        EXPECT_EQ(filter.categoryBits, 0x100);
        // The enemies' own category 0x100 is not in the mask 0x9000, so by these bits two enemies
        // pass through each other.
        EXPECT_EQ(filter.maskBits, 0x9000);
    }
}

TEST_F(MovingEnemyTest, PatrolsBetweenItsStartAndItsRangeOnEitherSide) {
    for (const std::int32_t range : {200, -200}) {
        map->deleteObjects();
        ground(-1000, 300, 2600, 200);
        auto* e = enemy<BanBan>(300, 150, range);
        EXPECT_EQ(e->direction, range < 0 ? -1 : 1);
        float lowest = 1e9f;
        float highest = -1e9f;
        int turns = 0;
        std::int32_t heading = e->direction;
        run(1200, [&] {
            lowest = std::min(lowest, e->x);
            highest = std::max(highest, e->x);
            // Compares with the direction of the step before, which is why heading is updated only
            // afterwards.
            turns += e->direction != heading ? 1 : 0;
            heading = e->direction;
        });
        EXPECT_GE(turns, 2) << range;
        const float start = 300.0f;
        // The enemy may overrun a bound by less than 60 units. With range 200 the rightmost x must
        // lie between 500 and 560 and the leftmost above 240; with -200 the leftmost lies between
        // 40 and 100.
        if (range > 0) {
            EXPECT_GT(highest, start + 200.0f);
            EXPECT_LT(highest, start + 260.0f);
            EXPECT_GT(lowest, start - 60.0f);
        } else {
            EXPECT_LT(lowest, start - 200.0f);
            EXPECT_GT(lowest, start - 260.0f);
            EXPECT_LT(highest, start + 60.0f);
        }
    }
}

TEST_F(MovingEnemyTest, WithoutBoundsItTurnsOnlyAtAWallAndASwitchSetsItsRange) {
    ground(-1000, 300, 2600, 200);
    ground(900, 0, 200, 300); // a wall on the floor
    auto* e = enemy<BanBan>(300, 150, 0);
    run(200);
    EXPECT_EQ(e->direction, 1) << "no turn in open space";
    run(1000);
    EXPECT_LT(e->x + e->width, 905.0f);
    EXPECT_GT(e->x, 500.0f) << "it walked up to the wall";

    // A switch gives it the 150 units left of its start from here on.
    const std::int32_t heading = e->direction;
    e->trigger(-150);
    EXPECT_EQ(e->range, -150);
    EXPECT_EQ(e->direction, heading);
    run(600);
    // The new bounds run from 150 to 300, so it must have come back from the wall side to below
    // 320.
    EXPECT_LT(e->x, 300.0f + 20.0f);
}

TEST_F(MovingEnemyTest, FloatingKindsHoldTheirHeightAndAWalkerFallsOutOfTheLevel) {
    auto* herp = enemy<HerpDerp>(0, 300, 0);
    auto* shark = enemy<Shark>(1000, 300, 0);
    auto* walker = enemy<BanBan>(3000, 300, 0);
    // The level reaches down to y 1000. There is no ground, so the walker drops from 300 past that
    // edge.
    map->setBody(std::make_unique<CollisionBox>(-1000, -1000, 6000, 2000, Vector2d()));
    run(600);
    EXPECT_NEAR(herp->y, 300.0f, 12.0f) << "held with its top edge at the map y";
    EXPECT_NEAR(shark->y, 332.0f - 100.0f, 2.0f) << "no gravity: its body stays at y + 32";
    EXPECT_GT(herp->x, 0.0f) << "floating enemies patrol too";
    EXPECT_TRUE(walker->removeFlag) << "fell below the level bounds";
}

TEST_F(MovingEnemyTest, KillsEveryTouchingCreatureButAWheelie) {
    auto* e = enemy<BanBan>(0, 0, 0);
    for (const char* kind : {"quenvik", "fat", "evil", "ghost", "diver", "wheelie", "pogo", "dandrik", "small",
                             "inverted"}) {
        Quenvik* c = creature(kind, 50, 20);
        // Called directly, so the creature's kind decides and not an overlap. A killed creature is
        // only flagged, which keeps it readable in the next line.
        e->onCollision(c);
        EXPECT_EQ(c->removeFlag, std::string(kind) != "wheelie") << kind;
    }
}

TEST_F(MovingEnemyTest, ABlastThatMeetsItsShapeRemovesItWithItsBody) {
    auto* e = enemy<Shark>(0, 0, 0);
    creature("quenvik", 5000, 0, true);
    // Counted before the bomb is made, so a final count of one less shows that the enemy's body
    // went and the bomb left none behind.
    const std::int32_t bodies = physics().getWorld(0)->GetBodyCount();
    // The blast square of a bomb of radius 40 at (20, 0) is (0, -20) to (80, 60).
    auto* bomb = object<Bomb>(map.get());
    bomb->radius = 40;
    bomb->setPosition(20, 0);
    bomb->trigger(0);
    EXPECT_TRUE(e->removeFlag);
    // The blast has only flagged the enemy. The level pass drops it from the list, and the engine
    // pass follows before the body count is read.
    map->update();
    manager().update();
    EXPECT_TRUE(map->entities.empty());
    EXPECT_EQ(physics().getWorld(0)->GetBodyCount(), bodies - 1);
}

} // namespace
