/*
 * Checks two kinds of doorway: a portal that carries a creature between its two ends, and a
 * converter that replaces a creature with one of another kind. Portal tests place a creature
 * inside an end, ask for the overlap first and report the collision only on a hit. A carry starts
 * a rest shared by both ends, so the next one needs the timer to run out and one more touch.
 * Converter tests call onCollision directly and read the outcome from the creature list.
 */
#include "objects/portal.h"
#include "objects/small_portal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hazard_fixture.h"
#include "progression/statistics.h"
#include "objects/box.h"
#include "scene_fixture.h"
#include "zr_message/src/zr_messages.h"

namespace {

class PortalTest : public zr_test::HazardFixture {
protected:
    // Ends at (0, 0) and (1000, 200).
    Portal* portal() { return object<Portal>(0, 0, 1000, 200); }
    // A creature standing in the end at (endX, endY), heading at the speed.
    Quenvik* entering(double endX, double endY, double vx) {
        Quenvik* c = creature("quenvik", endX + 10, endY + 10);
        c->velocity = Vector2d(vx, 0);
        return c;
    }
    // Returns false without a carry when the creature misses both ends, so a badly placed creature
    // fails the test at its assertion.
    static bool touchAndEnter(Portal& p, Quenvik& c) {
        if (!p.collidesWith(c)) {
            return false;
        }
        p.onCollision(&c);
        return true;
    }
};

TEST_F(PortalTest, BuiltAsTwoNonSolidEndsOf33By64ThatAreReadyToCarry) {
    Portal* p = portal();
    EXPECT_FALSE(p->solid);
    EXPECT_FALSE(p->cooldown.isRunning());
    for (SpineEntity* end : {static_cast<SpineEntity*>(p), p->secondEnd.get()}) {
        EXPECT_EQ(end->width, 33.0f);
        EXPECT_EQ(end->height, 64.0f);
        zr_Entity* skeleton = end->engineEntity;
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(text(skeleton, "spine"), "portal002");
        EXPECT_EQ(text(skeleton, "spine_skin"), "000_off");
    }
    // The skeleton stands at the middle of the end's bottom edge: 1000 + 33 / 2 = 1016.5 and 200 +
    // 64 = 264.
    EXPECT_EQ(p->secondEnd->engineEntity->getProperty("position").getValue<zr_Vector3>(),
              (zr_Vector3{1016.5f, 264.0f, 50.0f}));
}

TEST_F(PortalTest, CarriesACreatureBesideTheOtherEndOnTheSideItHeadsFor) {
    struct Case {
        const char* label;
        bool atSecond;
        double vx;
        bool exitsRight;
    };
    // A creature standing still comes out on the left, as if it were heading left.
    const Case cases[] = {
        {"first end, heading right", false, 300, true},
        {"first end, heading left", false, -300, false},
        {"first end, standing still", false, 0, false},
        {"second end, heading right", true, 50, true},
        {"second end, standing still", true, 0, false},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Portal* p = portal();
        const Entity& entry = c.atSecond ? static_cast<const Entity&>(*p->secondEnd) : *p;
        const Entity& exit = c.atSecond ? static_cast<const Entity&>(*p) : *p->secondEnd;
        Quenvik* walker = entering(entry.x, entry.y, c.vx);
        ASSERT_TRUE(touchAndEnter(*p, *walker)) << c.label;
        EXPECT_EQ(p->enteredSecond, c.atSecond) << c.label;
        EXPECT_FLOAT_EQ(walker->y, exit.y) << c.label;
        // Leaving to the right adds the end's width as well as the creature's own, leaving to the
        // left takes off just the creature's; 0.1 is a gap on top.
        const double expectedX =
            c.exitsRight ? exit.x + walker->width + exit.width + 0.1 : exit.x - walker->width - 0.1;
        EXPECT_FLOAT_EQ(walker->x, static_cast<float>(expectedX)) << c.label;
        EXPECT_EQ(walker->getVelocity().x, c.vx) << c.label;
        EXPECT_TRUE(p->cooldown.isRunning()) << c.label;
    }
}

TEST_F(PortalTest, AfterACarryBothEndsRestFiveSecondsThenOneTouchRearmsAndTheNextCarries) {
    Portal* p = portal();
    Quenvik* first = entering(0, 0, 0);
    Quenvik* second = entering(1000, 200, 0);
    ASSERT_TRUE(touchAndEnter(*p, *first));
    // The left exit of the end at 1000 is 1000 - width - 0.1, so 999.9 means that the creature's
    // width is 0 here.
    EXPECT_FLOAT_EQ(first->x, 999.9f);

    // Within the rest: the second creature stays where it is.
    ASSERT_TRUE(touchAndEnter(*p, *second));
    // Still at its starting x, 1000 + 10: the rest started by a carry from the first end holds for
    // the second end too.
    EXPECT_FLOAT_EQ(second->x, 1010.0f);
    EXPECT_TRUE(p->cooldown.isRunning());

    // A time left below zero puts the timer past its end without moving a clock.
    p->cooldown.remaining = -0.01; // five seconds have passed
    ASSERT_TRUE(touchAndEnter(*p, *second));
    EXPECT_FLOAT_EQ(second->x, 1010.0f) << "the first touch after the rest only re-arms";
    EXPECT_FALSE(p->cooldown.isRunning());
    EXPECT_DOUBLE_EQ(p->cooldown.remaining, Portal::restSeconds);

    ASSERT_TRUE(touchAndEnter(*p, *second));
    EXPECT_FLOAT_EQ(second->x, -0.1f);
    EXPECT_FLOAT_EQ(second->y, 0.0f);
}

TEST_F(PortalTest, ACreatureTouchingBothEndsIsSentFromTheFirst) {
    // The ends lie 20 apart but are 33 wide, so they overlap from x 20 to 33 and one creature can
    // stand in both.
    Portal* p = object<Portal>(0, 0, 20, 0);
    Quenvik* walker = entering(6, 20, 0); // its box spans both ends
    // Proves the contact with the second end, so that enteredSecond staying false below shows the
    // first end taking precedence.
    ASSERT_TRUE(p->secondEnd->collidesWith(*walker));
    ASSERT_TRUE(touchAndEnter(*p, *walker));
    EXPECT_FALSE(p->enteredSecond);
    EXPECT_FLOAT_EQ(walker->x, 19.9f);
}

TEST_F(PortalTest, TheCarriedCreatureKeepsItsNewPlaceThroughItsStepAndThePhysics) {
    // Each end is 64 high, so the ground tops at 300 + 64 = 364 and 100 + 64 = 164 lie just under
    // them.
    object<Portal>(0, 300, 1000, 100);
    object<Box>(-200, 364, 400, 200, true, true, true, true, true, std::string("ground.png"));
    object<Box>(800, 164, 400, 200, true, true, true, true, true, std::string("ground.png"));
    Quenvik* walker = creature("quenvik", 10, 310, true);
    // One level pass finds the touch and carries the creature; the loop then lets physics and
    // level run in turn. A body left behind at the first end would show up as an x near 10.
    map->update();
    const float exitX = static_cast<float>(1000 - walker->width - 0.1);
    EXPECT_FLOAT_EQ(walker->x, exitX);
    for (int i = 0; i < 5; ++i) {
        steps(1);
        map->update();
    }
    EXPECT_NEAR(walker->x, exitX, 10.0);
    EXPECT_LT(walker->y, 200.0);
}

TEST_F(PortalTest, ASwitchRemovesThePortalWithBothEnds) {
    Portal* p = portal();
    zr_Entity* secondSkeleton = p->secondEnd->engineEntity;
    // The id is copied now because the skeleton may no longer exist once the engine has updated.
    const std::uint32_t secondId = secondSkeleton->id;
    p->trigger(0);
    EXPECT_TRUE(p->removeFlag);
    creature("quenvik", 5000, 0, true);
    map->update();
    manager().update();
    EXPECT_TRUE(map->entities.empty());
    EXPECT_EQ(manager().findEntityById(secondId, root()), nullptr);
}

class SmallPortalTest : public zr_test::HazardFixture {};

TEST_F(SmallPortalTest, BuiltAsA217By197AreaShowingTheTypeAsSkinAndIgnoringSwitches) {
    zr_test::HeardMessages heard;
    SmallPortal* converter = object<SmallPortal>(100, 200, "small");
    EXPECT_EQ(converter->kind, "small");
    EXPECT_FALSE(converter->solid);
    EXPECT_EQ(converter->width, 217.0f);
    EXPECT_EQ(converter->height, 197.0f);
    EXPECT_EQ(text(converter->engineEntity, "spine"), "portal002");
    EXPECT_EQ(text(converter->engineEntity, "spine_skin"), "small");
    EXPECT_EQ(converter->engineEntity->getProperty("position").getValue<zr_Vector3>(),
              (zr_Vector3{208.5f, 397.0f, 50.0f}));
    converter->trigger(1);
    EXPECT_FALSE(converter->removeFlag);
}

TEST_F(SmallPortalTest, ConvertsEveryCreatureNotOfItsKindIntoOneOfItsKind150UnitsHigher) {
    struct Case {
        std::string type;
        std::string kind;
        bool leader;
        std::string made; // empty: no conversion
    };
    // The converter's type words are not all kind names: normal makes a quenvik, big a fat one and
    // bone a diver. Nothing happens when the creature is already of the kind made, or when the
    // word is no known type, as with fat, which is a kind but not a type.
    const Case cases[] = {
        {"normal", "fat", false, "quenvik"},   {"big", "quenvik", false, "fat"},
        {"evil", "quenvik", false, "evil"},    {"ghost", "quenvik", false, "ghost"},
        {"bone", "quenvik", false, "diver"},   {"sprinter", "quenvik", false, "wheelie"},
        {"jumper", "quenvik", false, "pogo"},  {"ball", "quenvik", false, "dandrik"},
        {"small", "quenvik", true, "small"},   {"inverse", "pogo", true, "inverted"},
        {"small", "small", false, ""},         {"normal", "quenvik", true, ""},
        {"all", "quenvik", false, ""},         {"", "quenvik", false, ""},
        {"fat", "quenvik", false, ""},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        const std::int32_t killedBefore = statistics->quenviks_killed;
        SmallPortal* converter = object<SmallPortal>(0, 0, c.type);
        Quenvik* old = creature(c.kind, 100, 250, c.leader);
        ASSERT_TRUE(converter->collidesWith(*old));
        converter->onCollision(old);
        const std::string label = "\"" + c.type + "\" with " + c.kind;
        const bool converted = !c.made.empty();
        EXPECT_EQ(old->removeFlag, converted) << label;
        EXPECT_EQ(statistics->quenviks_killed - killedBefore, converted ? 1 : 0) << label;
        // The old creature is only flagged, so it is still in the list, with its successor
        // appended behind it.
        ASSERT_EQ(map->creatures.size(), converted ? 2u : 1u) << label;
        if (converted) {
            Quenvik* made = map->creatures.back();
            EXPECT_EQ(made->typeName(), c.made) << label;
            EXPECT_EQ(made->leader, c.leader) << label;
            EXPECT_FLOAT_EQ(made->x, 100.0f) << label;
            // 250 - 150 = 100, while x is kept.
            EXPECT_FLOAT_EQ(made->y, 100.0f) << label;
        }
    }
}

TEST_F(SmallPortalTest, ADyingCreatureIsNotConvertedAgain) {
    SmallPortal* converter = object<SmallPortal>(0, 0, "big");
    Quenvik* dying = creature("quenvik", 100, 300);
    dying->die();
    // Read after die, so that the death itself is left out and a second count would show.
    const std::int32_t killed = statistics->quenviks_killed;
    converter->onCollision(dying);
    EXPECT_EQ(map->creatures.size(), 1u);
    EXPECT_EQ(statistics->quenviks_killed, killed);
}

} // namespace
