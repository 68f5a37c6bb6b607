/*
 * Plays levels through the harness and checks how they end: shipped maps with their recorded input
 * scripts, some of those scripts again with the timing moved, and maps with no input at all. A
 * script is read from its file, optionally rewritten by the shift helper, and handed to the
 * harness, whose outcome the checks compare and print on failure. The script parser is tested on
 * its own, and the last test skips scripts, queuing actions and stepping the level itself to read
 * the leader's velocity and position.
 */
#include "keyboard_runs.h"
#include "level_harness/level_harness.h"
#include "level_harness/shipped_maps.h"

#include "game/game.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A level of three minutes at most; every shipped map is meant to be won well before.
constexpr int stepLimit = 180 * LevelHarness::stepsPerSecond;

// The outcome as one line for failure messages; "still running" tells a level cut off by its step
// limit from one that ended without a win.
std::string describe(const LevelOutcome& o) {
    std::ostringstream text;
    text << "after " << o.steps << " steps: " << (o.ended ? "ended" : "still running") << ", leader "
         << (o.leaderSaved ? "saved" : "not saved") << ", rescued " << o.rescued << ", died " << o.died
         << ", left behind " << o.leftBehind << ", score " << o.score;
    return text.str();
}

// The parameter is the map's path below xml/, in the form maps/LP1/0001.xml; the same string finds
// the input script.
class ShippedMapGl : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMapGl, IsWonByItsInputScript) {
    const std::string map = GetParam();
    const std::filesystem::path file = inputScriptFor(map);
    // Checked before reading because read throws on a missing file, and the message here says
    // where the script belongs.
    ASSERT_TRUE(std::filesystem::exists(file))
        << map << " has no input script: record one in " << file.string()
        << " (see tests/fixtures/level_inputs/README.md)";
    const InputScript script = InputScript::read(file);
    // Locals are destroyed in reverse order, so this pointer is declared ahead of the harness even
    // though it is filled only after the harness exists.
    std::unique_ptr<Statistics> statistics; // outlives the level
    LevelHarness harness(ZR_TEST_DATA_DIR);
    // The trophy records, as the running game has them, so that the map's trophy is built.
    statistics = std::make_unique<Statistics>();
    Game::instance().statistics = statistics.get();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(("xml/" + map).c_str())) << map;
    // Matches a trophy directly inside any section of the map. The comparison at the end works
    // both ways: a placed trophy has to be collected, and a map without one must not report any.
    const bool placesTrophy = !document.select_nodes("/Map/*/Trophy").empty();
    bool trophyTaken = false;
    const auto watch = [&](int, const Map& level, const LevelOutcome&) {
        // Latched, so a trophy seen after one step still counts whatever the level holds at later
        // steps.
        trophyTaken = trophyTaken || level.collectedTrophy != nullptr;
    };
    const LevelOutcome outcome = harness.play("xml/" + map, script, stepLimit, watch);
    EXPECT_TRUE(outcome.won()) << map << " with " << file.string() << ": " << describe(outcome);
    EXPECT_EQ(trophyTaken, placesTrophy) << map << ": the trophy lies on the way";
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedMapGl, ::testing::ValuesIn(shippedMaps()), shippedMapTestName);

// The script with the actions of its n-th step moved by shift(n) steps, in
// their order: a key played later never reaches the level before an earlier one.
template <typename Shift>
InputScript shifted(const InputScript& script, Shift shift) {
    InputScript moved = script;
    // Counts distinct steps from 0, so lines that share a step get the same shift and stay
    // together.
    int group = -1;
    int previousStep = -1;
    int previousMoved = 0;
    for (ScriptLine& line : moved.lines) {
        if (line.step != previousStep) {
            // previousStep keeps the step as written, since line.step is overwritten below and
            // could no longer show where a group ends.
            ++group;
            previousStep = line.step;
        }
        // Clamped to the level's start and to the action before it. With shifts of +4 and then -4,
        // steps 10 and 12 become 14 and max(0, 14, 8) = 14: both fall on one step, in their old
        // order.
        line.step = std::max({0, previousMoved, line.step + shift(group)});
        previousMoved = line.step;
    }
    return moved;
}

class KeyboardScriptGl : public ::testing::TestWithParam<zr_test::KeyboardRun> {};

// The keyboard's timing, deterministically: every action early, every action
// late, and neighbouring actions pulled together and pushed apart.
TEST_P(KeyboardScriptGl, StillWinsWithItsActionsAFewStepsEarlyOrLate) {
    const zr_test::KeyboardRun run = GetParam();
    const std::string map = std::string("maps/") + run.pack + "/" + run.map + ".xml";
    const InputScript script = InputScript::read(inputScriptFor(map));
    constexpr int d = zr_test::keyboardSlackSteps;
    // The argument is the group number from shifted, which starts at 0, so the script's first step
    // counts as even. The lambdas capture nothing, which lets them convert to plain function
    // pointers; d is constexpr and needs no capture.
    const std::pair<const char*, int (*)(int)> timings[] = {
        {"all early", [](int) { return -d; }},
        {"all late", [](int) { return d; }},
        {"odd steps early, even late", [](int n) { return n % 2 == 0 ? d : -d; }},
        {"odd steps late, even early", [](int n) { return n % 2 == 0 ? -d : d; }},
    };
    LevelHarness harness(ZR_TEST_DATA_DIR);
    for (const auto& [name, shift] : timings) {
        const LevelOutcome outcome = harness.play("xml/" + map, shifted(script, shift), stepLimit);
        EXPECT_TRUE(outcome.won()) << map << ", " << name << " by " << d << " steps: " << describe(outcome);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPack, KeyboardScriptGl, ::testing::ValuesIn(zr_test::keyboardRuns),
                         [](const ::testing::TestParamInfo<zr_test::KeyboardRun>& info) {
                             return zr_test::keyboardRunName(info.param);
                         });

TEST(InputScriptTest, ReadsStepsInOrderAndNamesTheLineOfAFault) {
    // The step 0 line stands after a step 30 line to prove the sorting, and one line carries two
    // actions, so three lines give four entries.
    std::istringstream good("# comment\n\n30 stop bark # note\n0 right\n30 jump\n");
    const InputScript script = InputScript::parse(good, "good.txt");
    ASSERT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[0].step, 0);
    EXPECT_EQ(script.lines[0].action, ScriptAction::Right);
    EXPECT_EQ(script.lines[1].action, ScriptAction::Stop) << "one step's actions keep their order";
    EXPECT_EQ(script.lines[2].action, ScriptAction::Bark);
    EXPECT_EQ(script.lines[3].action, ScriptAction::Jump);

    // Each text has a valid first line and its fault on the second: a step that is no number, an
    // unknown action, a negative step, a step without action, and digits followed by letters.
    for (const char* bad : {"0 right\nx jump\n", "0 right\n5 fly\n", "0 right\n-3 jump\n", "0 right\n7\n",
                            "0 right\n12abc jump\n"}) {
        std::istringstream in(bad);
        try {
            InputScript::parse(in, "bad.txt");
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            // rfind from position 0 matches only at the start, so the message has to begin with
            // the source name and line number.
            EXPECT_EQ(std::string(e.what()).rfind("bad.txt:2: ", 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(InputScript::read("no/such/script.txt"), std::runtime_error);
}

TEST(LevelRunGl, WithoutInputTheHerdWaitsForeverOrFallsOutAndTheLevelEnds) {
    struct Case {
        std::string map;
        int steps;
        bool ended;
        int died;
        int leftBehind;
    };
    const Case cases[] = {
        // Followers sleep until the leader comes, and a standing leader never ends the level.
        {"xml/maps/LP1/0001.xml", 20 * LevelHarness::stepsPerSecond, false, 0, 3},
        // A herd with no ground below falls out of the level: it ends, with nobody saved.
        {std::string(ZR_TEST_FIXTURE_DIR) + "/maps/herd_over_nothing.xml", 20 * LevelHarness::stepsPerSecond, true,
         2, 0},
    };
    LevelHarness harness(ZR_TEST_DATA_DIR);
    for (const Case& c : cases) {
        const LevelOutcome outcome = harness.play(c.map, InputScript{}, c.steps);
        EXPECT_EQ(outcome.ended, c.ended) << c.map << ": " << describe(outcome);
        EXPECT_FALSE(outcome.won()) << c.map;
        EXPECT_FALSE(outcome.leaderSaved) << c.map;
        EXPECT_EQ(outcome.rescued, 0) << c.map;
        EXPECT_EQ(outcome.died, c.died) << c.map << ": " << describe(outcome);
        EXPECT_EQ(outcome.leftBehind, c.leftBehind) << c.map << ": " << describe(outcome);
        // For the level that never ends, this also demands that all the steps were played.
        EXPECT_EQ(outcome.steps < c.steps, c.ended) << c.map << ": an ended level stops being stepped";
    }
}

// Real key events through the player input and the level's step into the leader's physics body.
TEST(PlayerKeysGl, SteeringAndJumpKeysMoveTheLeadersBody) {
    struct Case {
        const char* name;
        std::vector<ScriptAction> actions;
        int steps;
        float minVx, maxVx; // body velocity after the steps (units per second)
        bool jumps;         // rising (y downward) faster than walking over uneven ground does
    };
    // The value 1e9 leaves a side open. The signs of the limits also set the expected direction
    // below: only "right held" has a positive minimum and only "left held" a negative maximum, so
    // the other cases must stay within 50 units of their start.
    const Case cases[] = {
        {"no key", {}, 20, -5, 5, false},
        {"right held", {ScriptAction::Right}, 20, 300, 1e9f, false},
        {"left held", {ScriptAction::Left}, 20, -1e9f, -300, false},
        {"jump pressed", {ScriptAction::Jump}, 4, -5, 5, true},
    };
    LevelHarness harness(ZR_TEST_DATA_DIR);
    for (const Case& c : cases) {
        const Map& map = harness.start("xml/maps/LP1/0001.xml");
        for (int i = 0; i < 60; ++i) { // the herd drops onto the ground and settles
            harness.step();
        }
        const Quenvik& leader = *map.leaders().at(0);
        // A jump or a walking speed measured in mid-air would say nothing about the keys.
        ASSERT_TRUE(leader.onGround) << c.name;
        const float x = leader.x;
        harness.queue(c.actions);
        for (int i = 0; i < c.steps; ++i) {
            harness.step();
        }
        const zr_Vector2 v = leader.engineEntity->getProperty("velocity").getValue<zr_Vector2>();
        EXPECT_GE(v.x, c.minVx) << c.name;
        EXPECT_LE(v.x, c.maxVx) << c.name;
        // Upward is negative; the jump case runs only 4 steps so that the body is still rising
        // when it is read.
        EXPECT_EQ(v.y < -200, c.jumps) << c.name << ": vertical velocity " << v.y;
        EXPECT_EQ(leader.x > x + 50, c.minVx > 0) << c.name << ": moved from " << x << " to " << leader.x;
        EXPECT_EQ(leader.x < x - 50, c.maxVx < 0) << c.name << ": moved from " << x << " to " << leader.x;
        // The same harness serves the next case, so the direction is stopped, with one step to
        // deliver it.
        harness.queue({ScriptAction::Stop});
        harness.step();
    }
}

} // namespace
