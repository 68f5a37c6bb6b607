#include "menu/main_menu.h"

#include "progression/map_data.h"
#include "progression/mappack.h"

#include "../progression/progression_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A data folder and a per-user folder without any files.
using MainMenuStartRule = ProgressionTest;

// Packs of the built-in map list ("maps/LP1/" has six maps, "maps/LP2/" five),
// with their flags set by hand; the records' files need not exist.
struct Packs {
    // completedPacks[i]: pack i's flag; finishedMaps[i]: how many of pack i's
    // first records are completed.
    Packs(std::vector<bool> completedPacks, std::vector<std::size_t> finishedMaps) {
        const char* paths[] = {"maps/LP1/", "maps/LP2/"};
        for (std::size_t i = 0; i < completedPacks.size(); ++i) {
            auto pack = std::make_unique<Mappack>();
            pack->path = paths[i];
            pack->completed = completedPacks[i];
            std::vector<MapData*>& maps = pack->loadMaps(false, false);
            for (std::size_t m = 0; m < maps.size(); ++m) {
                maps[m]->completed = m < finishedMaps[i];
                maps[m]->unlocked = false; // locks play no part
                maps[m]->visible = false;
            }
            list.push_back(pack.get());
            owned.push_back(std::move(pack));
        }
    }
    std::vector<std::unique_ptr<Mappack>> owned;
    std::vector<Mappack*> list;
};

TEST_F(MainMenuStartRule, FirstUnfinishedMapOfTheFirstUnfinishedPack) {
    const struct {
        const char* name;
        std::vector<bool> completedPacks;
        std::vector<std::size_t> finishedMaps;
        std::size_t pack;
        std::int32_t map;
    } cases[] = {
        {"fresh start", {false, false}, {0, 0}, 0, 0},
        {"into the first pack", {false, false}, {2, 0}, 0, 2},
        {"first pack completed", {true, false}, {6, 3}, 1, 3},
        {"pack flag wins over its records", {true, false}, {0, 0}, 1, 0},
        {"every pack completed: the first", {true, true}, {4, 5}, 0, 4},
        {"unfinished pack with every map done", {false, false}, {6, 0}, 0, -1},
        {"everything done", {true, true}, {6, 5}, 0, -1},
    };
    for (const auto& c : cases) {
        Packs packs(c.completedPacks, c.finishedMaps);
        const MainMenu::StartPoint start = MainMenu::findStart(packs.list);
        EXPECT_EQ(start.pack, packs.list[c.pack]) << c.name;
        EXPECT_EQ(start.map, c.map) << c.name;
    }
}

TEST_F(MainMenuStartRule, NoPackGivesNoStart) {
    const MainMenu::StartPoint start = MainMenu::findStart({});
    EXPECT_EQ(start.pack, nullptr);
    EXPECT_EQ(start.map, -1);
}

TEST_F(MainMenuStartRule, APackWithoutMapsHasNoMapToStart) {
    Mappack empty;
    empty.path = "maps/nothing/";
    const MainMenu::StartPoint start = MainMenu::findStart({&empty});
    EXPECT_EQ(start.pack, &empty);
    EXPECT_EQ(start.map, -1);
}

} // namespace
