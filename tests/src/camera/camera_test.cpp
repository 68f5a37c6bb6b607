/*
 * Drives the level's camera, directly and through whole level steps, and checks what it aims at
 * and how it gets there. frameHerd turns the leaders' positions and the active constraints into a
 * box, and the box into a target centre and zoom. update then eases the real view toward those
 * targets, holds it above the lower limit and writes the draw scale. Constraints point at
 * creatures, so several tests follow what becomes of the pointers when a creature dies, is rescued
 * or is deleted.
 */
#include "camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera/area_constraint.h"
#include "camera/entity_constraint.h"
#include "collision/collision_box.h"
#include "game/game.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

class CameraTest : public zr_test::LevelFixture {
protected:
    // The last argument of addQuenvik makes the creature a leader, and joined makes it count as
    // part of the herd. It is created at the origin and then moved, so that position, shape and
    // skeleton entity agree.
    Quenvik* leader(float x, float y) {
        Quenvik* c = map->addQuenvik("quenvik", 0, 0, true);
        c->joined = true;
        place(c, x, y);
        return c;
    }
    // Only the position matters to the camera; the shape follows. The skeleton
    // entity moves too: the creature's step reads its position from there.
    static void place(Quenvik* c, float x, float y) { c->setPosition(x, y); }

    Camera& camera() { return map->camera; }
};

TEST_F(CameraTest, FramesTheLeadersWithTheCreatureSizeAndTheMargins) {
    struct Case {
        std::vector<std::pair<float, float>> leaders;
        FramingBox box;
        double zoom;
    };
    // The zoom is 0.4 times the smaller of 1280 / (width + 500) and 720 / (height + 400). For one
    // leader these are 1280 / 532 = 2.41 and 720 / 464 = 1.55, so the height decides; for the
    // second case 1280 / 2000 = 0.64 is below 1.55, so the width does and the zoom is 0.256.
    const Case cases[] = {
        // One leader: a 32 by 64 box; the height limits: 720 / 464 * 0.4.
        {{{100, 200}}, {100, 200, 100, 200}, 0.4 * 720.0 / 464.0},
        // 1500 wide, 64 high: the width limits: 1280 / 2000 * 0.4.
        {{{0, 300}, {1468, 300}}, {0, 300, 1468, 300}, 0.256},
        // 2000 apart and 100 apart in height.
        {{{0, 400}, {2000, 300}}, {0, 300, 2000, 400}, 0.4 * 1280.0 / (2032.0 + 500.0)},
    };
    for (const Case& c : cases) {
        map = std::make_unique<Map>();
        // The new map gets the fixture's kinds before any creature is added to it.
        map->kinds = &kinds;
        for (const auto& [x, y] : c.leaders) {
            leader(x, y);
        }
        camera().frameHerd();
        const FramingBox& box = camera().constraintBox;
        EXPECT_EQ(box.minX, c.box.minX);
        EXPECT_EQ(box.minY, c.box.minY);
        EXPECT_EQ(box.maxX, c.box.maxX);
        EXPECT_EQ(box.maxY, c.box.maxY);
        EXPECT_NEAR(camera().targetZoom, c.zoom, 1e-9);
        // The box holds positions only; the creature's 32 by 64 is added on the right and at the
        // bottom. One leader at (100, 200) therefore gives the centre (116, 232).
        const double w = c.box.maxX + 32 - c.box.minX;
        const double h = c.box.maxY + 64 - c.box.minY;
        EXPECT_DOUBLE_EQ(camera().targetCentre.x, c.box.minX + w / 2);
        EXPECT_DOUBLE_EQ(camera().targetCentre.y, c.box.minY + h / 2);
    }
}

TEST_F(CameraTest, AJumpingLeaderWidensTheBoxButKeepsItsHeight) {
    leader(0, 400);
    Quenvik* jumper = leader(500, 400);
    camera().frameHerd();
    // From here on the jumper counts for the width but not for the height: its x of 900 widens the
    // box, while its y of 100 leaves minY at 400. A jump thus does not make the view bob up and
    // down.
    jumper->airborne = true;
    place(jumper, 900, 100);
    camera().frameHerd();
    const FramingBox& box = camera().constraintBox;
    EXPECT_EQ(box.maxX, 900.0f);
    EXPECT_EQ(box.minY, 400.0f);
    EXPECT_EQ(box.maxY, 400.0f);
}

TEST_F(CameraTest, AnEmptyHerdFreezesTheTargetsAtTheCurrentView) {
    camera().zoom = 0.7;
    // The view's size follows from the zoom, and centring needs the size, so this call belongs
    // between setting the zoom and centerOn.
    camera().updateViewSize();
    camera().centerOn(123, 456);
    // A target unlike the current zoom of 0.7, so that the check below can tell a reset target
    // from one left alone.
    camera().targetZoom = 0.2;
    camera().frameHerd();
    EXPECT_DOUBLE_EQ(camera().targetZoom, 0.7);
    EXPECT_NEAR(camera().targetCentre.x, 123, 1e-9);
    EXPECT_NEAR(camera().targetCentre.y, 456, 1e-9);
}

TEST_F(CameraTest, AShakeMovesTheViewAlongTheDiagonalAndDecays) {
    camera().shake(10, 0.5);
    std::vector<double> moves;
    for (int step = 0; step < 20; ++step) {
        const Vector2d before = camera().viewPosition;
        camera().applyShake();
        const Vector2d delta = camera().viewPosition - before;
        EXPECT_DOUBLE_EQ(delta.x, -delta.y);
        moves.push_back(delta.x);
    }
    for (int step = 0; step < 15; ++step) {
        // The angle is in radians, starts at 30 for a length of 0.5 and falls by 2 per step, so
        // the last move, at step 14, is 10 * sin(2). The factor 10 stays the same throughout; the
        // shake ends when the angle reaches 0 at step 15.
        EXPECT_NEAR(moves[step], 10 * std::sin(30.0 - 2 * step), 1e-9) << step;
    }
    for (int step = 15; step < 20; ++step) {
        EXPECT_EQ(moves[step], 0.0) << step;
    }
}

TEST_F(CameraTest, TheViewStaysNineHundredAboveTheLevelBottomEvenWhileShaking) {
    // Default bounds: bottom at 3500 + 7000.
    leader(0, 10400);
    // The leader's target centre, y 10400 + 32, lies below the limit of 10500 - 900 = 9600, so the
    // view is pressed against the limit during the whole loop.
    camera().zoom = camera().targetZoom = 0.5;
    camera().shake(50, 2);
    for (int step = 0; step < 30; ++step) {
        camera().update();
        EXPECT_LE(camera().getBottomRight().y, 10500 - 900 + 1e-6) << step;
    }
    EXPECT_NEAR(camera().getBottomRight().y, 10500 - 900, 1e-6);
}

TEST_F(CameraTest, EasesTowardTheTargetsAndWritesTheDrawScale) {
    leader(0, 0);
    camera().zoom = 0.5;
    camera().updateViewSize();
    camera().centerOn(1000, 0);
    camera().update();
    // Zoom: a fortieth of the way, about the view's centre as the step began
    // (the view keeps that step's size); centre: a tenth of the way.
    const double dz = (camera().targetZoom - 0.5) * 0.025;
    EXPECT_DOUBLE_EQ(camera().getZoom(), 0.5 + dz);
    EXPECT_DOUBLE_EQ(drawScale, 0.5 + dz);
    // At zoom 0.5 the view is 1280 / 0.5 = 2560 wide, and zooming about its middle shifts the
    // centre by half of that times dz. Here dz is (0.6207 - 0.5) * 0.025 = 0.00302, which gives
    // about 1003.86; a tenth of the way to the leader's centre at 16 then gives about 905.08.
    const double centre = 1000 + 2560 * 0.5 * dz;
    EXPECT_NEAR(camera().getCenter().x, centre + (16 - centre) * 0.1, 1e-9);
}

TEST_F(CameraTest, AConstraintThatIsGoneOrBeingRemovedAddsNothing) {
    Entity target("", "");
    target.setPosition(5000, -5000);
    const FramingBox box{0, 0, 100, 100};
    // The lambdas capture nothing, so they convert to plain function pointers. Each one breaks a
    // different condition that extendBox has to check before it uses the target.
    struct Case {
        const char* name;
        void (*prepare)(EntityConstraint&, Entity&);
    };
    const Case cases[] = {
        {"no target", [](EntityConstraint& k, Entity&) { k.target = nullptr; }},
        {"no shape", [](EntityConstraint&, Entity& e) { e.shape.reset(); }},
        {"being removed", [](EntityConstraint&, Entity& e) { e.removeFlag = true; }},
        {"forgotten", [](EntityConstraint& k, Entity& e) { k.forget(&e); }},
    };
    for (const Case& c : cases) {
        // A fresh subject for each case, as a case may strip its shape or flag it. It is declared
        // before the constraint and so outlives it. At (5000, -5000) it would change both maxX and
        // minY if it were counted.
        Entity subject("", "");
        subject.setPosition(5000, -5000);
        EntityConstraint constraint(&subject);
        c.prepare(constraint, subject);
        const FramingBox extended = constraint.extendBox(box);
        EXPECT_EQ(extended.minX, 0.0f) << c.name;
        EXPECT_EQ(extended.minY, 0.0f) << c.name;
        EXPECT_EQ(extended.maxX, 100.0f) << c.name;
        EXPECT_EQ(extended.maxY, 100.0f) << c.name;
    }
    // The same constraint with its target present does extend the box.
    EntityConstraint present(&target);
    EXPECT_EQ(present.extendBox(box).maxX, 5000.0f);
    EXPECT_EQ(present.extendBox(box).minY, -5000.0f);
}

TEST_F(CameraTest, ADyingLeaderTakesItsConstraintAlong) {
    Quenvik* first = leader(0, 0);
    leader(100, 0);
    ASSERT_EQ(map->constraints.size(), 2u);
    ASSERT_EQ(map->constraints.front(), first->leaderConstraint);
    // die takes the constraint out of the map's list and clears the creature's pointer at once,
    // without waiting for a level step.
    first->die();
    EXPECT_EQ(map->constraints.size(), 1u);
    EXPECT_EQ(first->leaderConstraint, nullptr);

    // A rescued leader keeps its constraint until the level deletes it.
    Quenvik* second = map->creatures.back();
    second->rescue(0, 0);
    EXPECT_EQ(map->constraints.size(), 1u);
    // This event ends the rescue; the next level step then deletes the creature and its constraint
    // with it.
    second->engineEntity->sendMessage(zr_Message(ZR_MESSAGE_ANIMATION_EVENT, false));
    map->update();
    EXPECT_TRUE(map->constraints.empty());
}

class AreaConstraintTest : public CameraTest {
protected:
    // Bounds around every place the tests use: a creature outside them dies in its step.
    AreaConstraintTest() { map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d())); }
    // A 200 by 200 area at (0, 150) whose point lies 600 ahead of it (a
    // creature's shape hangs above and around its position).
    AreaConstraint* area() {
        // The constraint's position is the point to be shown, and its shape is the area that
        // triggers it. The two lie apart on purpose: the area ends at x 200 and the point is at x
        // 700.
        auto* k = new AreaConstraint;
        k->setPosition(700, 200);
        k->setBody(std::make_unique<CollisionBox>(0, 150, 200, 200, Vector2d()));
        map->constraints.push_back(k);
        return k;
    }
    zr_test::ManualEngineClock clock;
};

TEST_F(AreaConstraintTest, ALeaderInTheAreaBringsItsPointIntoTheView) {
    AreaConstraint* k = area();
    leader(50, 300);
    map->update();
    EXPECT_TRUE(k->active);
    map->update(); // the camera frames before the creatures meet the constraints
    // The leader at (50, 300) alone would give a maxX of 50 and a minY of 300, so 700 and 200 can
    // only come from the point.
    EXPECT_EQ(map->camera.constraintBox.maxX, 700.0f);
    EXPECT_EQ(map->camera.constraintBox.minY, 200.0f);
}

TEST_F(AreaConstraintTest, FollowersNeverActivateIt) {
    AreaConstraint* k = area();
    // A leader away from the area keeps the level running, while the follower stands where a
    // leader would trigger it.
    leader(5000, 300);
    Quenvik* follower = map->addQuenvik("quenvik", 0, 0, false);
    follower->joined = true;
    place(follower, 50, 300);
    map->update();
    EXPECT_FALSE(k->active);
    EXPECT_TRUE(k->tracked.empty());
}

TEST_F(AreaConstraintTest, StaysActiveTwoSecondsAfterTheLastTouchWhileTheLeaderIsNear) {
    AreaConstraint* k = area();
    Quenvik* l = leader(50, 300);
    map->update();
    place(l, 450, 100); // out of the area, within 300 of the point
    // The clock moves only by these calls: 1900 ms after the touch is inside the two seconds, 1900
    // + 200 = 2100 ms is past them.
    clock.advanceMs(1900);
    map->update();
    EXPECT_TRUE(k->active);
    clock.advanceMs(200);
    map->update();
    EXPECT_FALSE(k->active);
    // The leader is 250 to the side of the point, so it stays on the list although the area is
    // off. The list and the active flag are separate states.
    EXPECT_EQ(k->tracked.size(), 1u);
    place(l, 50, 300); // a new touch
    map->update();
    EXPECT_TRUE(k->active);
}

TEST_F(AreaConstraintTest, ALeaderFarFromThePointIsDroppedAndTheAreaTurnsOffTheStepAfter) {
    AreaConstraint* k = area();
    Quenvik* l = leader(50, 300);
    map->update();
    // The clock is not advanced in this test, so the area turns off because its list is empty and
    // not because two seconds have passed. The step that empties the list still leaves it active.
    place(l, 399, 100); // 301 from the point
    map->update();
    EXPECT_TRUE(k->tracked.empty());
    EXPECT_TRUE(k->active);
    map->update();
    EXPECT_FALSE(k->active);
}

TEST_F(AreaConstraintTest, ADeletedLeaderLeavesTheTrackedList) {
    AreaConstraint* k = area();
    Quenvik* doomed = leader(50, 300);
    leader(2000, 300); // keeps the level running
    map->update();
    ASSERT_EQ(k->tracked.size(), 1u);
    // The tracked list holds plain pointers, so a deleted creature has to be off it before the
    // constraint looks at the list again.
    doomed->die();
    map->update(); // deletes the creature, then steps the constraint
    EXPECT_TRUE(k->tracked.empty());
    EXPECT_EQ(map->creatures.size(), 1u);
}

} // namespace
