// The shipped pack list, pack files, trophy definitions and configuration, read from the data
// folder by the game's own classes with a fresh per-user folder, as on a first start.
#include "config/config.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"

#include "engine_test_support.h"

#include <vexl/assets.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ShippedProgressionTest : public ::testing::Test {
protected:
    ShippedProgressionTest() {
        vexl::setConfigPath(user.path().string() + "/");
        std::filesystem::current_path(ZR_TEST_DATA_DIR); // the game runs in its data folder
    }

    zr_test::TempWorkingDir user; // restores the working directory when it goes
};

TEST_F(ShippedProgressionTest, FirstStartBuildsThePacksAndTrophiesOfTheDataFolder) {
    Statistics statistics;

    ASSERT_GE(statistics.mappacks.packs.size(), 4u); // more packs follow
    // Our second small pack waits for the first to be finished.
    const Mappack& second = *statistics.mappacks.packs[2];
    EXPECT_EQ(second.path, "maps/LP2/");
    EXPECT_EQ(second.name, "Over the Hills");
    EXPECT_TRUE(second.visible);
    EXPECT_FALSE(second.unlocked);
    Mappack& pack = *statistics.mappacks.packs[0];
    EXPECT_EQ(pack.path, "maps/LP1/");
    EXPECT_EQ(pack.name, "First Steps");
    EXPECT_TRUE(pack.visible);
    EXPECT_TRUE(pack.unlocked);
    EXPECT_FALSE(pack.completed);
    EXPECT_EQ(pack.difficulty, 1u);
    EXPECT_EQ(pack.date, 14122026);
    EXPECT_EQ(pack.version, 1);
    EXPECT_EQ(pack.selection_margin, 2);
    EXPECT_EQ(pack.bgm, "sfx/bgm/game1.ogg");
    EXPECT_TRUE(std::filesystem::exists(ZR_TEST_DATA_DIR "/" + pack.bgm));

    // The pack's maps come from the built-in list; the margin opens the first two and saves them.
    // Their headers come from the shipped map files.
    struct MapHeader {
        const char* path;
        const char* name;
        std::uint32_t difficulty;
        std::int32_t points;
        const char* description;
    };
    const std::vector<MapHeader> expected = {
        {"maps/LP1/0001.xml", "Hello, Pack", 1, 10, "Lead the pack across the meadow."},
        {"maps/LP1/008_Level20.xml", "Down the Hill", 1, 10, "What goes down must find its way home."},
        {"maps/LP1/010_blast.xml", "Gap Jumpers", 2, 15, "Mind the gaps between the blocks."},
        {"maps/LP1/010_fat_speedy.xml", "Big and Quick", 2, 15, "Some of the pack are rounder than others."},
        {"maps/LP1/035_Level13.xml", "Stepping Stones", 3, 20, "Up one block at a time."},
        {"maps/LP1/040_WauWall.xml", "The Barking Wall", 3, 20, "A wall stands between the pack and home."}};
    const std::vector<MapData*>& maps = pack.loadMaps(false, false);
    ASSERT_EQ(maps.size(), expected.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const MapData& map = *maps[i];
        const MapHeader& want = expected[i];
        EXPECT_EQ(map.path, want.path);
        EXPECT_EQ(map.name, want.name) << want.path;
        EXPECT_EQ(map.difficulty, want.difficulty) << want.path;
        EXPECT_EQ(map.points_needed, want.points) << want.path;
        EXPECT_EQ(map.description, want.description) << want.path;
        EXPECT_EQ(map.date, "14122026") << want.path;
        EXPECT_EQ(map.version, 1u) << want.path;
        EXPECT_EQ(map.author, "Zandrelo team") << want.path;
        EXPECT_EQ(map.seed, std::to_string(i + 1)) << want.path;
        EXPECT_FALSE(map.completed) << want.path;
        EXPECT_EQ(map.unlocked, i < 2) << want.path;
        EXPECT_EQ(std::filesystem::exists(map.progressFilePath()), i < 2) << want.path;
    }
    EXPECT_EQ(pack.percentComplete(), 0);

    struct Expected {
        const char* name;
        const char* description;
    };
    const std::vector<Expected> trophies = {{"Golden Bone", "Found beside the hill path."},
                                            {"Red Collar", "Left on the highest stone."},
                                            {"Tennis Ball", "Lost behind the wall long ago."},
                                            {"Silver Bone", "Lying in the grass, right on the way."},
                                            {"Squeaky Toy", "Dropped on top of the step."},
                                            {"Lost Leash", "The one thing not put on the ledge."}};
    ASSERT_EQ(statistics.trophies.size(), static_cast<std::int32_t>(trophies.size()));
    for (std::size_t i = 0; i < trophies.size(); ++i) {
        const Trophy& trophy = *statistics.trophies.trophies[i];
        EXPECT_EQ(trophy.name, trophies[i].name);
        EXPECT_EQ(trophy.description, trophies[i].description);
        EXPECT_FALSE(trophy.found) << trophy.name;
    }
    EXPECT_EQ(statistics.completionText(), "0.00% completed");

    // Every trophy a map of a shipped pack places is defined, so its pick-up stands for that trophy, and
    // every defined trophy is placed, so all of them can be found.
    std::set<std::string> placed;
    for (auto& shipped : statistics.mappacks.packs) {
        for (const MapData* map : shipped->loadMaps(false, false)) {
            pugi::xml_document document;
            ASSERT_TRUE(document.load_file(("xml/" + map->path).c_str())) << map->path;
            for (const pugi::xpath_node& node : document.select_nodes("/Map/*/Trophy")) {
                const std::string name = node.node().attribute("name").value();
                EXPECT_NE(statistics.trophies.find(name), nullptr) << map->path << ": " << name;
                placed.insert(name);
            }
        }
    }
    for (const auto& trophy : statistics.trophies.trophies) {
        EXPECT_EQ(placed.count(trophy->name), 1u) << trophy->name;
    }
}

// The shipped file holds the defaults in the layout the game writes, so the per-user copy
// written at shut-down matches it byte for byte.
TEST_F(ShippedProgressionTest, ConfigurationHoldsTheDefaultsAsTheGameWritesThem) {
    {
        Config config;
        config.load();
        EXPECT_FALSE(config.bgm_muted);
        EXPECT_FALSE(config.sfx_muted);
        EXPECT_TRUE(config.vibration_enabled);
        EXPECT_EQ(config.bgm_volume, 100);
        EXPECT_EQ(config.inputMethod(), 4);
        std::filesystem::create_directories(user.path() / "xml" / "persistence");
    }
    EXPECT_EQ(readFile(user.path() / "xml" / "persistence" / "config.xml"),
              readFile(ZR_TEST_DATA_DIR "/xml/persistence/config.xml"));
}

} // namespace
