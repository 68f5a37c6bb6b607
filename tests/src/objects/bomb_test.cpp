/*
 * Follows bombs from being placed or loaded, through pick-up and a burning fuse, to the blast and
 * its effects on creatures, ground and other bombs. A pick-up or a neighbouring blast lights the
 * fuse, map->update() notices when it has run out, and trigger() or explode() skips the wait. Time
 * comes from a manually advanced clock, so a test has to advance it and then update the map before
 * a fuse can take effect. An exploded bomb is only flagged, and it leaves the level at the
 * following update.
 */
#include "objects/bomb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "items_fixture.h"
#include "objects/bomb_door.h"
#include "objects/box.h"
#include "objects/key.h"
#include "progression/statistics.h"
#include "scene_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messages.h"

namespace {

class BombTest : public zr_test::ItemsFixture {
protected:
    Bomb* bomb(double x, double y) {
        Bomb* b = add(new Bomb(map.get()));
        b->setPosition(x, y);
        return b;
    }
    // Compares addresses only, so it can be asked about an object that the level has already
    // deleted.
    bool inLevel(const Entity* object) const {
        return std::find(map->entities.begin(), map->entities.end(), object) != map->entities.end();
    }
    // Moves a creature as the physics would: its step reads the skeleton entity's position.
    static void moveTo(Quenvik* c, float x, float y) {
        // Assigning through getValue changes the stored property itself; the creature's own
        // coordinates follow at its next step.
        c->engineEntity->getProperty("position").getValue<zr_Vector3>() = zr_Vector3{x, y, 40.0f};
    }

    // Stands still between calls to advanceMs, which is what lets the tests tell 2990 ms from 3000
    // ms.
    zr_test::ManualEngineClock clock;
};

TEST_F(BombTest, BuiltUnlitAsAn80By80ItemWhoseBoxSits8AboveOncePlaced) {
    Bomb* b = bomb(100, 200);
    EXPECT_EQ(b->kind, "bomb");
    EXPECT_FALSE(b->solid);
    EXPECT_EQ(b->radius, 160);
    EXPECT_EQ(b->fuse.duration, 5.0);
    EXPECT_FALSE(b->fuse.isRunning());
    EXPECT_EQ(box(*b), (std::array<double, 4>{100, 192, 80, 80}));
    ASSERT_NE(b->engineEntity, nullptr);
    EXPECT_EQ(b->engineEntity->getProperty("spine").getValue<std::string>(), "bomb001");
    // The skeleton stands at the bottom centre of the 80 by 80 item: 100 + 40 and 200 + 80. The 8
    // by which the box is raised does not enter.
    EXPECT_EQ(b->engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{140.0f, 280.0f, 50.0f}));
}

TEST_F(BombTest, FuseOfThreeSecondsKillsItsCarrierWhereverItTookTheBomb) {
    load(R"(<?xml version="1.0"?><Map><Quenviks><Quenvik type="quenvik" x="15000" y="0" leader="1"/></Quenviks>
        <Entities><Bomb x="0" y="0" timer="3"/></Entities></Map>)");
    wideBounds();
    // Kept for the address comparison at the end, when the bomb itself is gone.
    const Entity* asLoaded = map->entities.front();
    auto* b = dynamic_cast<Bomb*>(map->entities.front());
    ASSERT_NE(b, nullptr);
    zr_test::HeardMessages heard;
    heard.listenOn(b->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
    Quenvik* carrier = creature("quenvik", 40, 100);
    map->update();
    ASSERT_EQ(carrier->getCarried(), b);
    EXPECT_TRUE(b->fuse.isRunning());
    b->draw();
    b->draw();
    // Two draws yield one message: the looping animation is started once and not restarted with
    // each frame.
    EXPECT_EQ(heard.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), std::vector<std::string>{"pre_explode"});
    EXPECT_TRUE(heard.messages.front().findArgument("loop")->value.getValue<bool>());

    moveTo(carrier, 3000, 500);
    // The fuse was lit by the first update, so this leaves it 10 ms short of its 3 seconds.
    clock.advanceMs(2990);
    map->update();
    EXPECT_FALSE(b->exploded);
    // A carried bomb is centred on its carrier: 3000 - 80 / 2 = 2960.
    EXPECT_FLOAT_EQ(b->x, 2960.0f);
    clock.advanceMs(10);
    map->update();
    EXPECT_TRUE(b->exploded);
    EXPECT_TRUE(carrier->removeFlag);
    EXPECT_EQ(carrier->getCarried(), nullptr);
    EXPECT_EQ(statistics->bombs_exploded, 1);
    EXPECT_EQ(map->camera.shakeAmplitude, 5.0);
    EXPECT_EQ(map->camera.shakeFrames, 30.0);
    // The picture is gone as soon as the bomb explodes, although the bomb object stays readable
    // until the next update.
    EXPECT_EQ(b->engineEntity, nullptr);
    bool effect = false;
    for (zr_Entity* e : manager().findEntitiesByType("zr_particle")) {
        effect = effect || (e->getProperty("zr_particle.name").getValue<std::string>() == "explosion" &&
                            e->getProperty("position").getValue<zr_Vector3>() == zr_Vector3{2960.0f, 340.0f, 50.0f});
    }
    EXPECT_TRUE(effect);
    map->update();
    EXPECT_FALSE(inLevel(asLoaded));
}

TEST_F(BombTest, BlastSquareReaches240RightAndBelowAnd80LeftAndAboveTheCorner) {
    struct Case {
        double creatureX; // the creature's shape spans x - 32 to x + 32
        double creatureY; // and y - 112 to y
        bool dies;
    };
    // The bomb at 1000 with radius 160 blasts from 1000 - 160 / 2 = 920 over 2 * 160 = 320 to
    // 1240, on both axes. Touching the edge is enough: a creature at x = 1272 begins at 1272 - 32
    // = 1240 and dies, one at 1273 survives.
    const Case cases[] = {
        {1272, 1100, true},  // shape begins at 1240
        {1273, 1100, false}, // at 1241
        {888, 1100, true},   // shape ends at 920
        {887, 1100, false},  // at 919
        {1100, 1352, true},  // top at 1240
        {1100, 1353, false},
        {1100, 920, true}, // bottom at 920
        {1100, 919, false},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Bomb* b = bomb(1000, 1000);
        Quenvik* tested = creature("quenvik", c.creatureX, c.creatureY);
        b->explode();
        // The blast has no shape of its own; the bomb's collision box is turned into the blast
        // square and stays that way.
        EXPECT_EQ(box(*b), (std::array<double, 4>{920, 920, 320, 320}));
        EXPECT_EQ(tested->removeFlag, c.dies) << c.creatureX << ", " << c.creatureY;
    }
}

TEST_F(BombTest, BlastRemovesDestructibleGroundOnlyAndLightsLyingBombsWithTheirOwnFuse) {
    bystander();
    auto* near = add(new BombDoor(1100, 1100, 64, 64, true, true, true, true, true));
    // Begins at 1300, past the square's right edge at 1240. The ground box below lies inside the
    // square and survives because it is not destructible.
    auto* far = add(new BombDoor(1300, 1100, 64, 64, true, true, true, true, true));
    auto* ground = add(new Box(1000, 1100, 64, 64, true, true, true, true, true, "ground.png"));
    Bomb* first = bomb(1000, 1000);
    Bomb* lying = bomb(1200, 1000);
    Bomb* burning = bomb(1100, 900);
    burning->fuse.setDuration(2.0);
    burning->fuse.start();
    Bomb* outside = bomb(1400, 1000);
    // Puts the burning bomb halfway through its 2 seconds before the blast reaches it, so a
    // restarted fuse would show.
    clock.advanceMs(1000);

    first->trigger(0);
    EXPECT_TRUE(near->removeFlag);
    EXPECT_FALSE(far->removeFlag);
    EXPECT_FALSE(ground->removeFlag);
    EXPECT_TRUE(lying->fuse.isRunning());
    EXPECT_FALSE(lying->exploded);
    EXPECT_FALSE(outside->fuse.isRunning());
    EXPECT_EQ(statistics->bombs_exploded, 1);
    map->update();
    EXPECT_FALSE(inLevel(near));
    EXPECT_TRUE(inLevel(far));
    EXPECT_TRUE(inLevel(ground));

    // The one already burning keeps its time left; the one lit by the blast burns its full five seconds.
    clock.advanceMs(1000);
    map->update();
    // Two seconds after its start this one explodes as well. Its square runs from x = 1020 to 1340
    // and covers the lying bomb, whose running fuse must not start over.
    EXPECT_TRUE(burning->exploded);
    EXPECT_FALSE(lying->exploded);
    // The lying bomb was lit at second 1, so it is due at second 6; this stops at 5.99.
    clock.advanceMs(3990);
    map->update();
    EXPECT_FALSE(lying->exploded);
    clock.advanceMs(10);
    map->update();
    EXPECT_TRUE(lying->exploded);
    EXPECT_EQ(statistics->bombs_exploded, 3);
}

TEST_F(BombTest, TriggerExplodesAtOnceLyingBurningOrCarried) {
    // State 0 is a bomb lying unlit, 1 one with a burning fuse, 2 one in a creature's hands.
    for (const int state : {0, 1, 2}) {
        map->deleteObjects();
        statistics->bombs_exploded = 0;
        Bomb* b = bomb(0, 0);
        Quenvik* carrier = creature("quenvik", 40, 100);
        if (state == 1) {
            b->fuse.start();
        } else if (state == 2) {
            ASSERT_TRUE(b->pickUp(carrier));
        }
        // The argument has no influence on the outcome; other tests pass 0 and get the same
        // explosion.
        b->trigger(-7);
        EXPECT_TRUE(b->exploded) << state;
        EXPECT_TRUE(b->removeFlag) << state;
        EXPECT_EQ(statistics->bombs_exploded, 1) << state;
        // Meaningful for state 2 only, where the dead carrier must have let go; in the other
        // states nothing was carried.
        EXPECT_EQ(carrier->getCarried(), nullptr) << state;
    }
}

TEST_F(BombTest, FuseOfZeroIsNeverLitByAPickUpButABlastSetsItOffAtTheNextStep) {
    bystander();
    Bomb* dud = bomb(0, 0);
    dud->fuse.setDuration(0);
    Quenvik* carrier = creature("quenvik", 40, 100);
    map->update();
    ASSERT_EQ(carrier->getCarried(), dud);
    EXPECT_FALSE(dud->fuse.isRunning());
    clock.advanceMs(60000);
    map->update();
    EXPECT_FALSE(dud->exploded);

    Bomb* other = bomb(3000, 3000);
    // Puts the carried bomb into the square from 2920 to 3240 by hand. The explosion has to follow
    // before the next update, which would return the bomb to its carrier.
    dud->setPosition(3050, 3050);
    other->explode();
    // A blast only lights the bombs it meets, it does not explode them within the same call. With
    // no time on the fuse, the next update does.
    EXPECT_FALSE(dud->exploded);
    map->update();
    EXPECT_TRUE(dud->exploded);
}

TEST_F(BombTest, KeyCarrierLeavesTheBombUnlitForAnotherCreature) {
    Bomb* b = bomb(0, 0);
    Key* key = add(new Key(5000, 0, 1));
    Quenvik* busy = creature("quenvik", 40, 100);
    // Called directly, so the key's distance of 5000 does not matter; the creature just needs to
    // have something in its hands.
    ASSERT_TRUE(key->pickUp(busy));
    b->onCollision(busy);
    EXPECT_FALSE(b->taken);
    EXPECT_FALSE(b->fuse.isRunning());
    Quenvik* idle = creature("quenvik", 40, 100);
    b->onCollision(idle);
    EXPECT_EQ(idle->getCarried(), b);
    EXPECT_TRUE(b->fuse.isRunning());
}

TEST_F(BombTest, DroppedBombBurnsOnFromWhereItWasWhenPickedUpAgain) {
    Bomb* b = bomb(0, 0);
    Quenvik* first = creature("quenvik", 40, 100);
    b->onCollision(first);
    clock.advanceMs(2000);
    first->die();
    clock.advanceMs(1000);
    Quenvik* second = creature("quenvik", 40, 100);
    b->onCollision(second);
    EXPECT_EQ(second->getCarried(), b);
    // The fuse keeps burning while the bomb lies on the ground: 5 - 2 - 1 leaves 2 seconds, and
    // the second pick-up does not relight it.
    EXPECT_NEAR(b->fuse.getRemaining(), 2.0, 1e-9);
}

TEST_F(BombTest, LoaderTakesRadiusAndTimerWhenGiven) {
    load(R"(<?xml version="1.0"?><Map><Entities>
        <Bomb x="10" y="20" radius="40" timer="2"/><Bomb/><Bomb radius="x" timer="y"/></Entities></Map>)");
    ASSERT_EQ(map->entities.size(), 3u);
    std::vector<Bomb*> bombs;
    for (Entity* e : map->entities) {
        bombs.push_back(dynamic_cast<Bomb*>(e));
        ASSERT_NE(bombs.back(), nullptr);
        EXPECT_EQ(bombs.back()->map, map.get());
    }
    EXPECT_EQ(bombs[0]->radius, 40);
    EXPECT_EQ(bombs[0]->fuse.duration, 2.0);
    EXPECT_EQ(box(*bombs[0]), (std::array<double, 4>{10, 12, 80, 80}));
    // Missing attributes and ones that are not numbers both end in the defaults.
    for (const Bomb* b : {bombs[1], bombs[2]}) {
        EXPECT_EQ(b->radius, 160);
        EXPECT_EQ(b->fuse.duration, 5.0);
    }
}

} // namespace
