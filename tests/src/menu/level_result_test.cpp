/*
 * Tests how a level is rated at its end and which creature goes with the result. The tests put
 * Home objects with a type, a portal flag and an open flag into the fixture's map, and
 * LevelResult::rate reads leader, dogs, bone and the leader goal from that map. The goal then goes
 * to levelEndCreature, which turns its type into a skeleton and an animation name.
 */
#include "menu/level_result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_fixture.h"
#include "map/map.h"
#include "objects/box.h"
#include "objects/home.h"
#include "progression/trophy.h"

namespace {

struct Goal {
    const char* type;
    bool leaderPortal;
    bool open;
};

class LevelRating : public zr_test::LevelFixture {
protected:
    Home* goal(const Goal& g) {
        // The home stays in map->entities and is not freed here; the returned pointer serves for
        // comparison while the map still holds the object.
        auto* home = new Home(0, 0, g.type, g.leaderPortal);
        home->open = g.open;
        map->entities.push_back(home);
        return home;
    }
};

// Dogs count as saved when no goal of a known type is open, leader portals included. With no goals
// that holds trivially, and open goals of type "", "Normal" or "wheelie" are ignored, so types
// match by exact case. Perfect needs leader, dogs and bone together.
TEST_F(LevelRating, RatesLeaderDogsAndBoneOfTheLevelAsItEnds) {
    const struct {
        const char* name;
        std::vector<Goal> goals;
        bool leaderSaved;
        bool trophy;
        bool dogs, bone, perfect;
    } cases[] = {
        {"every kind closed, leader and trophy",
         {{"all", false, false}, {"normal", false, false}, {"big", false, false}, {"evil", false, false},
          {"ghost", false, false}, {"bone", false, false}, {"sprinter", false, false}, {"jumper", false, false},
          {"ball", false, false}, {"small", false, false}, {"inverse", false, false}, {"normal", true, false}},
         true, true, true, true, true},
        {"a normal goal still open", {{"normal", false, true}, {"big", false, false}}, true, true, false, true, false},
        {"an open leader portal counts too", {{"normal", true, true}}, false, false, false, false, false},
        {"only goals of unknown types", {{"", false, true}, {"Normal", false, true}, {"wheelie", false, true}},
         true, false, true, false, false},
        {"no goal at all", {}, true, true, true, true, true},
        {"lost with the trophy", {{"all", false, false}}, false, true, true, true, false},
    };
    for (const auto& c : cases) {
        // The rows share one map, so the goals of the row before must go; an open one left behind
        // would turn dogs to false.
        map->deleteLevelObjects();
        for (const Goal& g : c.goals) {
            goal(g);
        }
        // Ground between the goals is not a goal.
        map->entities.push_back(new Box(0, 500, 200, 100, true, true, true, true, false, ""));
        map->leaderSaved = c.leaderSaved;
        map->collectedTrophy = c.trophy ? std::make_shared<Trophy>() : nullptr;
        const LevelResult result = LevelResult::rate(*map);
        EXPECT_EQ(result.leaderSaved, c.leaderSaved) << c.name;
        EXPECT_EQ(result.dogsSaved, c.dogs) << c.name;
        EXPECT_EQ(result.boneSaved, c.bone) << c.name;
        EXPECT_EQ(result.perfect(), c.perfect) << c.name;
    }
}

TEST_F(LevelRating, TheLastLeaderPortalChoosesTheRunningCreature) {
    goal({"ball", true, true});
    EXPECT_STREQ(levelEndCreature(LevelResult::rate(*map).leaderGoal).skeleton, "dog_08_ball");
    goal({"normal", false, false});
    // Entity order decides: jumper comes after ball and replaces it, while the later big goal is
    // no leader portal and is passed over. Being open makes no difference, as ball is open and
    // jumper closed.
    const Home* last = goal({"jumper", true, false});
    goal({"big", false, true});
    const LevelResult result = LevelResult::rate(*map);
    EXPECT_EQ(result.leaderGoal, last);

    const struct {
        const char* type;
        const char* skeleton;
        const char* animation;
    } table[] = {
        {"big", "dog_02_big", "run"},         {"evil", "dog_03_evil", "run"},       {"ghost", "dog_04_ghost", "run"},
        {"bone", "dog_05_bone", "run"},       {"sprinter", "dog_06_sprinter", "run"}, {"jumper", "dog_07_jumper", "walk"},
        {"ball", "dog_08_ball", "run"},       {"small", "dog_09_small", "run"},     {"inverse", "dog_10_inverse", "run"},
        {"all", "dog_01_normal", "run"},      {"normal", "dog_01_normal", "run"}, {"", "dog_01_normal", "run"},
    };
    // Jumper alone walks; "all", "normal" and an empty type share the plain skeleton.
    for (const auto& row : table) {
        Home home(0, 0, row.type, true);
        const LevelEndCreature creature = levelEndCreature(&home);
        EXPECT_STREQ(creature.skeleton, row.skeleton) << row.type;
        EXPECT_STREQ(creature.animation, row.animation) << row.type;
    }
}

// Without a leader portal leaderGoal is null even on a win, so levelEndCreature must accept null.
TEST_F(LevelRating, AWinWithoutALeaderGoalGetsThePlainCreature) {
    map->leaderSaved = true;
    goal({"normal", false, false});
    const LevelResult result = LevelResult::rate(*map);
    EXPECT_EQ(result.leaderGoal, nullptr);
    const LevelEndCreature creature = levelEndCreature(result.leaderGoal);
    EXPECT_STREQ(creature.skeleton, "dog_01_normal");
    EXPECT_STREQ(creature.animation, "run");
}

} // namespace
