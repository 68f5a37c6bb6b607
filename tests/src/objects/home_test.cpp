/*
 * Checks what a level goal builds, which creatures it rescues, how it closes and how it is
 * removed. The rescue and trigger tests put a goal and creatures into the map and let
 * map->update() bring them together; manager().update() follows where released entities have to
 * leave the scene. A goal serves one creature: the rescue closes it, drops its effect and changes
 * the score or the leader flag on the map.
 */
#include "objects/home.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "quenvik/quenvik_type.h"
#include "scene_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messages.h"

namespace {

class HomeTest : public zr_test::LevelFixture {
protected:
    // Level bounds around everything the tests place: creatures outside them die.
    void wideBounds() { map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d())); }
    // The goal goes into the map's list, where level passes reach it; the returned pointer is
    // stale once a pass or deleteObjects() has removed the goal.
    Home* goal(const std::string& type, bool leaderPortal, std::int32_t x = 0, std::int32_t y = 0) {
        auto* home = new Home(x, y, type, leaderPortal);
        map->entities.push_back(home);
        return home;
    }
    // A joined creature whose shape lies inside the box of a goal at (0, 0).
    Quenvik* creature(const std::string& kind, bool leader, double x = 150, double y = 250) {
        wideBounds();
        Quenvik* c = map->addQuenvik(kind, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), leader);
        c->joined = true;
        return c;
    }
    // A leader far from every goal keeps the level running.
    Quenvik* bystander() { return creature("quenvik", true, 5000, 250); }

    static std::string text(const zr_Entity* entity, const char* key) {
        // getProperty is called on a non-const entity, so the const is cast away; the value is
        // only read.
        return const_cast<zr_Entity*>(entity)->getProperty(key).getValue<std::string>();
    }
};

TEST_F(HomeTest, BuiltAsA348By381AreaMeetingCreaturesWithItsInnerBoxAndShowingItsSkeletonAndEffect) {
    struct Case {
        bool leaderPortal;
        const char* skeleton;
    };
    for (const Case c : {Case{false, "portal001"}, Case{true, "portal003"}}) {
        zr_test::HeardMessages heard;
        // This goal stays out of the map, so no pass touches it and it is destroyed at the end of
        // each round.
        Home home(100, 200, "big", c.leaderPortal);
        EXPECT_EQ(home.kind, "big");
        EXPECT_FALSE(home.solid);
        EXPECT_TRUE(home.open);
        EXPECT_EQ(home.width, 348.0f);
        EXPECT_EQ(home.height, 381.0f);
        // The box that meets creatures is inset by 45 and 60 from the goal's point and is smaller
        // than the 348 by 381 area. The cast throws if the shape is of another class.
        const auto& box = dynamic_cast<const CollisionBox&>(*home.shape);
        EXPECT_EQ(box.getX(), 145);
        EXPECT_EQ(box.getY(), 260);
        EXPECT_EQ(box.getSize().x, 256);
        EXPECT_EQ(box.getSize().y, 320);

        ASSERT_NE(home.engineEntity, nullptr);
        EXPECT_EQ(text(home.engineEntity, "spine"), c.skeleton);
        EXPECT_EQ(text(home.engineEntity, "spine_skin"), "big");
        const zr_Vector3 at = home.engineEntity->getProperty("position").getValue<zr_Vector3>();
        // This is the middle of the area and its lower edge: 100 + 348 / 2 = 274 and 200 + 381 =
        // 581.
        EXPECT_EQ(at, (zr_Vector3{274.0f, 581.0f, 50.0f}));

        ASSERT_NE(home.particle, nullptr);
        EXPECT_EQ(home.particle->getParent(), home.engineEntity);
        EXPECT_EQ(text(home.particle, "zr_particle.name"), "portal");
        EXPECT_EQ(home.particle->getProperty("position").getValue<zr_Vector3>(), at);
        EXPECT_EQ(home.particle->getProperty("zr_particle.position").getValue<zr_Vector3>(),
                  (zr_Vector3{0.0f, -150.0f, 0.0f}));
        EXPECT_EQ(home.particle->getProperty("zr_particle.scale").getValue<zr_Vector2>(), (zr_Vector2{5.0f, 5.0f}));
        EXPECT_TRUE(home.particle->getProperty("zr_particle.do_not_timeout").getValue<bool>());
    }
}

TEST_F(HomeTest, TakesOnlyItsKindAndOnlyLeadersAtALeaderPortal) {
    // What a sex-up converts to: no file makes "quenvella", so its kind has
    // default values and the name "quenvik".
    kinds["quenvella"] = QuenvikType();
    struct Case {
        std::string type;
        bool leaderPortal;
        std::string kind;
        bool leader;
        bool rescued;
    };
    // A goal's type is not the name of the kind it takes: "big" takes "fat", while a goal of type
    // "fat" refuses even "fat". The match is case-sensitive, so "Normal" fails. "all" lifts the
    // rule on kinds but not the one on leaders, which works both ways: a plain goal refuses
    // leaders and a leader portal refuses the others.
    const Case cases[] = {
        {"normal", false, "quenvik", false, true},
        {"big", false, "fat", false, true},
        {"evil", false, "evil", false, true},
        {"ghost", false, "ghost", false, true},
        {"bone", false, "diver", false, true},
        {"sprinter", false, "wheelie", false, true},
        {"jumper", false, "pogo", false, true},
        {"ball", false, "dandrik", false, true},
        {"small", false, "small", false, true},
        {"inverse", false, "inverted", false, true},
        {"all", false, "pogo", false, true},
        {"all", false, "quenvella", false, true},
        {"all", true, "fat", true, true},
        {"normal", true, "quenvik", true, true},
        {"normal", false, "quenvella", false, true},
        // The wrong kind, the wrong side of the leader rule, or a type of no pair.
        {"normal", false, "fat", false, false},
        {"big", false, "quenvik", false, false},
        {"fat", false, "fat", false, false},
        {"normal", false, "quenvik", true, false},
        {"normal", true, "quenvik", false, false},
        {"all", false, "quenvik", true, false},
        {"all", true, "quenvik", false, false},
        {"", false, "quenvik", false, false},
        {"Normal", false, "quenvik", false, false},
    };
    for (const Case& c : cases) {
        // The cases share one map, so the objects, flag and score of the case before are cleared;
        // a leftover leaderSaved would make a refusal look like a rescue.
        map->deleteObjects();
        map->leaderSaved = false;
        map->score = 0;
        Home* home = goal(c.type, c.leaderPortal);
        // The converted kind has no skins of its own: a plain creature takes its record.
        Quenvik* tested = creature(c.kind == "quenvella" ? "quenvik" : c.kind, c.leader);
        // Replacing the record after creation makes the goal judge by the type the creature points
        // to during the pass.
        tested->type = &kinds.at(c.kind);
        bystander();
        map->update();
        manager().update(); // as the engine step follows the level step
        const std::string label = "goal \"" + c.type + "\" portal " + std::to_string(c.leaderPortal) + ", " +
                                  c.kind + " leader " + std::to_string(c.leader);
        EXPECT_EQ(tested->rescued, c.rescued) << label;
        EXPECT_EQ(tested->removeFlag, c.rescued) << label;
        EXPECT_EQ(home->open, !c.rescued) << label;
        EXPECT_EQ(map->leaderSaved, c.rescued && c.leader) << label;
        // A rescued follower scores the points of its type; a leader sets leaderSaved and adds
        // nothing.
        EXPECT_EQ(map->score, c.rescued && !c.leader ? tested->getType().points : 0) << label;
    }
}

TEST_F(HomeTest, FirstCreatureTestedIsRescuedThenTheGoalClosesAndLetsItsEffectGo) {
    bystander();
    Home* home = goal("normal", false);
    zr_test::HeardMessages heard;
    heard.listenOn(home->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
    // Kept because the goal gives up its own pointer on closing; after the manager's update it is
    // only compared, not followed.
    zr_Entity* effect = home->particle;
    Quenvik* first = creature("quenvik", false);
    // Both creatures are inside the box in the same pass, so only the closing of the goal keeps
    // the second one out.
    Quenvik* second = creature("quenvik", false, 160, 250);
    map->update();
    EXPECT_TRUE(first->rescued);
    EXPECT_FALSE(second->rescued);
    EXPECT_FALSE(second->removeFlag);
    EXPECT_FALSE(home->open);
    EXPECT_EQ(home->particle, nullptr);
    // The creature is taken towards the centre of the goal's area.
    EXPECT_EQ(first->goalPosition, (zr_Vector2{174.0f, 190.5f}));

    // Both animations are sent in the one rescue pass, and the delay of 0.5 on "off" is what sets
    // them apart in time.
    ASSERT_EQ(heard.messages.size(), 2u);
    EXPECT_EQ(heard.strings(ZR_MESSAGE_PLAY_ANIMATION, "name"), (std::vector<std::string>{"on", "off"}));
    EXPECT_FALSE(heard.messages[0].findArgument("loop")->value.getValue<bool>());
    EXPECT_EQ(heard.messages[0].findArgument("delay"), nullptr);
    EXPECT_FALSE(heard.messages[1].findArgument("loop")->value.getValue<bool>());
    EXPECT_EQ(heard.messages[1].findArgument("delay")->value.getValue<double>(), 0.5);

    // The effect leaves the scene at the tree's next update; the goal stays.
    ASSERT_TRUE(manager().findEntitiesByType("zr_particle").size() >= 1);
    manager().update();
    for (const zr_Entity* e : manager().findEntitiesByType("zr_particle")) {
        EXPECT_NE(e, effect);
    }
    // The second creature is still inside, so this pass shows that a closed goal takes nobody yet
    // stays in the list.
    map->update();
    EXPECT_FALSE(second->rescued);
    EXPECT_EQ(map->entities.size(), 1u);
}

TEST_F(HomeTest, ATriggerRemovesTheGoalAtTheNextPassOpenOrClosed) {
    for (const bool closed : {false, true}) {
        map->deleteObjects();
        bystander();
        Home* home = goal("normal", false);
        // A closed goal has already lost its effect, so its removal has to cope with a null
        // particle.
        if (closed) {
            creature("quenvik", false);
            map->update();
            manager().update();
            ASSERT_FALSE(home->open);
        }
        home->trigger(0);
        // The trigger only raises the flag; the next pass takes the goal off the list, after which
        // home must not be used.
        EXPECT_TRUE(home->removeFlag);
        map->update();
        EXPECT_TRUE(map->entities.empty()) << "closed " << closed;
    }
}

TEST_F(HomeTest, LoaderBuildsGoalsFromTheirElements) {
    // A leader_portal of 2 counts as true, a missing one as false, and a missing type gives an
    // empty kind.
    load(R"(<?xml version="1.0"?><Map><Entities>
        <Goal x="10" y="20" type="jumper" leader_portal="2"/><Goal x="-5"/><Goal type="all" leader_portal="0"/>
        </Entities></Map>)");
    std::vector<Home*> goals;
    for (Entity* e : map->entities) {
        goals.push_back(dynamic_cast<Home*>(e));
        ASSERT_NE(goals.back(), nullptr);
    }
    ASSERT_EQ(goals.size(), 3u);
    // 55 = 10 + 45 and 80 = 20 + 60, the inset of the inner box.
    EXPECT_EQ(goals[0]->shape->getX(), 55);
    EXPECT_EQ(goals[0]->shape->getY(), 80);
    EXPECT_EQ(goals[0]->kind, "jumper");
    EXPECT_TRUE(goals[0]->leaderPortal);
    EXPECT_EQ(text(goals[0]->engineEntity, "spine"), "portal003");
    EXPECT_EQ(goals[1]->x, -5.0f);
    EXPECT_EQ(goals[1]->kind, "");
    EXPECT_FALSE(goals[1]->leaderPortal);
    EXPECT_EQ(goals[2]->kind, "all");
    EXPECT_FALSE(goals[2]->leaderPortal);
}

} // namespace
