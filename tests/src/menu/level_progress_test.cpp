/*
 * Tests what a finished run does to progress: LevelResult::progress completes a map and opens the
 * next map or pack, and LevelResult::addTo merges ratings and points into a map record and the
 * statistics. The fixture writes the pack list, builds Statistics from it and loads each pack's
 * maps, so tests can address both by index. Unlocks that must last are checked in the live objects
 * and again in new ones built from the same path.
 */
#include "menu/level_result.h"

#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"

#include "../progression/progression_fixture.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace {

// Three packs of the built-in map list: "maps/LP1/" (six maps), "maps/LP2/"
// (five), "maps/gohst/" (two); nothing unlocked but the first map of the first
// pack, and nothing on disk.
class LevelProgress : public ProgressionTest {
protected:
    LevelProgress() {
        // The list must be on disk before Statistics is constructed, since mappacks.packs is
        // walked right afterwards.
        data.write("xml/maps/mappacks.xml", "<Mappacks><Mappack path=\"maps/LP1/\"/><Mappack path=\"maps/LP2/\"/>"
                                            "<Mappack path=\"maps/gohst/\"/></Mappacks>");
        statistics = std::make_unique<Statistics>();
        for (Mappack* pack : statistics->mappacks.packs) {
            pack->loadMaps(false, false);
        }
        // Set after loadMaps, which itself brings in a pack's unlocked flag. Both flags are
        // changed in memory; nothing is saved here.
        pack(0).unlocked = true;
        map(0, 0).unlocked = true;
    }

    Mappack& pack(std::size_t index) { return *statistics->mappacks.packs.at(index); }
    MapData& map(std::size_t packIndex, std::size_t index) { return *pack(packIndex).maps.at(index); }
    // Which maps of a pack are unlocked, as '1' and '0'.
    std::string unlockedMaps(std::size_t packIndex) {
        std::string flags;
        for (const MapData* record : pack(packIndex).maps) {
            flags += record->unlocked ? '1' : '0';
        }
        return flags;
    }
    // The pack's unlocked flag as the per-user progress file holds it.
    bool packUnlockedOnDisk(std::size_t index) {
        Mappack fresh(pack(index).path);
        fresh.loadMaps(false, false);
        return fresh.unlocked;
    }
    bool mapUnlockedOnDisk(const MapData& record) {
        // A map record needs no load call: constructing it from its path already brings in the
        // flag.
        MapData fresh(record.path);
        return fresh.unlocked;
    }

    static LevelResult run(bool leaderSaved) {
        LevelResult result;
        result.leaderSaved = leaderSaved;
        return result;
    }

    std::unique_ptr<Statistics> statistics;
};

TEST_F(LevelProgress, AWinCompletesTheMapAndUnlocksTheNextOfItsPack) {
    EXPECT_TRUE(run(true).progress(map(0, 0), pack(0), *statistics));
    EXPECT_TRUE(map(0, 0).completed);
    EXPECT_EQ(unlockedMaps(0), "110000");
    EXPECT_TRUE(mapUnlockedOnDisk(map(0, 1)));
    EXPECT_FALSE(pack(0).completed);
    EXPECT_FALSE(pack(1).unlocked);
    EXPECT_EQ(unlockedMaps(1), "00000");
}

TEST_F(LevelProgress, ALostRunOnANewMapChangesNothing) {
    // The return value tells whether the map counts as completed: a loss gives false here, but
    // true on a map completed earlier.
    EXPECT_FALSE(run(false).progress(map(0, 0), pack(0), *statistics));
    EXPECT_FALSE(map(0, 0).completed);
    EXPECT_EQ(unlockedMaps(0), "100000");
}

TEST_F(LevelProgress, AMapCompletedBeforeProgressesAgainWithoutUnlockingMore) {
    // With the flag already set, map 1 stays locked even after a new win: the unlock belongs to
    // the first completion.
    map(0, 0).completed = true;
    for (const bool won : {false, true}) {
        EXPECT_TRUE(run(won).progress(map(0, 0), pack(0), *statistics)) << won;
        EXPECT_EQ(unlockedMaps(0), "100000") << won;
    }
}

TEST_F(LevelProgress, ThePacksLastMapCompletesThePackAndOpensTheNext) {
    // Maps 0 to 4 are opened but not completed, yet the win on map 5 completes the pack: finishing
    // the last map is enough.
    for (std::size_t i = 0; i < 6; ++i) {
        map(0, i).unlocked = true;
    }
    EXPECT_TRUE(run(true).progress(map(0, 5), pack(0), *statistics));
    EXPECT_TRUE(map(0, 5).completed);
    EXPECT_TRUE(pack(0).completed);
    Mappack stored(pack(0).path);
    stored.loadMaps(false, false);
    EXPECT_TRUE(stored.completed);
    EXPECT_TRUE(pack(1).unlocked);
    EXPECT_TRUE(packUnlockedOnDisk(1));
    EXPECT_FALSE(pack(2).unlocked);
    EXPECT_EQ(unlockedMaps(1), "10000");
    EXPECT_TRUE(mapUnlockedOnDisk(map(1, 0)));

    // Every later pass repeats the pack steps: the next locked pack, the next
    // locked map of the following pack.
    EXPECT_TRUE(run(false).progress(map(0, 5), pack(0), *statistics));
    EXPECT_TRUE(pack(2).unlocked);
    EXPECT_EQ(unlockedMaps(1), "11000");
    EXPECT_EQ(unlockedMaps(2), "00");
}

// No pack follows pack 2, so the maps of packs 0 and 1 stay as they were. The search for a locked
// pack starts at the front of the list: packs 0 and 1 are open, which leaves pack 2 itself as the
// first locked one.
TEST_F(LevelProgress, TheLastPacksLastMapOpensOnlyALockedPack) {
    pack(1).unlocked = true;
    MapData& last = map(2, 1);
    last.unlocked = true;
    EXPECT_TRUE(run(true).progress(last, pack(2), *statistics));
    EXPECT_TRUE(pack(2).completed);
    EXPECT_TRUE(pack(2).unlocked) << "the first locked pack of the manager";
    EXPECT_EQ(unlockedMaps(0), "100000");
    EXPECT_EQ(unlockedMaps(1), "00000");
}

// Perfect needs leader, dogs and bone in the same run, or an earlier perfect. The score is added
// after a win or a loss, while the highest score is a maximum: 500 + 400 gives 900 and lifts 300
// to 400, but 500 + 120 gives 620 and leaves 300.
TEST_F(LevelProgress, RatingsAndScoreAddUpAndAreNeverCleared) {
    const struct {
        const char* name;
        bool leader, dogs, bone;
        std::int32_t score;
        bool before; // every flag set in an earlier run
        bool crown, dogsFlag, boneFlag, perfect;
        std::int32_t points, highest;
    } cases[] = {
        {"everything", true, true, true, 120, false, true, true, true, true, 620, 300},
        {"no bone", true, true, false, 400, false, true, true, false, false, 900, 400},
        {"no dogs", true, false, true, 0, false, true, false, true, false, 500, 300},
        {"lost with the bone", false, false, true, 300, false, false, false, true, false, 800, 300},
        {"lost, earned before", false, false, false, 10, true, true, true, true, true, 510, 300},
        {"won again, perfect before", true, false, false, 0, true, true, true, true, true, 500, 300},
    };
    for (const auto& c : cases) {
        Statistics& stats = *statistics;
        stats.points_collected = 500;
        stats.highest_score = 300;
        MapData record;
        record.leader_saved = record.dogs_saved = record.bone_saved = record.perfect = c.before;
        LevelResult result;
        result.leaderSaved = c.leader;
        result.dogsSaved = c.dogs;
        result.boneSaved = c.bone;
        result.addTo(stats, c.score, record);
        EXPECT_EQ(record.leader_saved, c.crown) << c.name;
        EXPECT_EQ(record.dogs_saved, c.dogsFlag) << c.name;
        EXPECT_EQ(record.bone_saved, c.boneFlag) << c.name;
        EXPECT_EQ(record.perfect, c.perfect) << c.name;
        EXPECT_EQ(stats.points_collected, c.points) << c.name;
        EXPECT_EQ(stats.highest_score, c.highest) << c.name;
    }
}

TEST_F(LevelProgress, PointsStopAtTheTopOfTheRange) {
    Statistics& stats = *statistics;
    // Five below the limit, a score of 100 would pass it by 95, and signed overflow is undefined
    // in C++, so the sum is held at the maximum. The highest score still takes the full 100.
    stats.points_collected = std::numeric_limits<std::int32_t>::max() - 5;
    MapData record;
    LevelResult().addTo(stats, 100, record);
    EXPECT_EQ(stats.points_collected, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(stats.highest_score, 100);
}

} // namespace
