// The shipped pack list, pack files, trophy definitions and configuration, read from the data
// folder by the game's own classes with a fresh per-user folder, as on a first start.
#include "config/config.h"
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/statistics.h"

#include "engine_test_support.h"

#include <vexl/assets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

    ASSERT_EQ(statistics.mappacks.packs.size(), 1u);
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
    const std::vector<std::string> paths = {"maps/LP1/0001.xml",        "maps/LP1/008_Level20.xml",
                                            "maps/LP1/010_blast.xml",   "maps/LP1/010_fat_speedy.xml",
                                            "maps/LP1/035_Level13.xml", "maps/LP1/040_WauWall.xml"};
    const std::vector<MapData*>& maps = pack.loadMaps(false, false);
    ASSERT_EQ(maps.size(), paths.size());
    for (std::size_t i = 0; i < maps.size(); ++i) {
        EXPECT_EQ(maps[i]->path, paths[i]);
        EXPECT_EQ(maps[i]->unlocked, i < 2) << paths[i];
        EXPECT_EQ(std::filesystem::exists(maps[i]->progressFilePath()), i < 2) << paths[i];
    }
    EXPECT_EQ(pack.percentComplete(), 0);

    struct Expected {
        const char* name;
        const char* description;
    };
    const std::vector<Expected> trophies = {{"Golden Bone", "Found beside the hill path."},
                                            {"Red Collar", "Left on the highest stone."},
                                            {"Tennis Ball", "Lost behind the wall long ago."}};
    ASSERT_EQ(statistics.trophies.size(), static_cast<std::int32_t>(trophies.size()));
    for (std::size_t i = 0; i < trophies.size(); ++i) {
        const Trophy& trophy = *statistics.trophies.trophies[i];
        EXPECT_EQ(trophy.name, trophies[i].name);
        EXPECT_EQ(trophy.description, trophies[i].description);
        EXPECT_FALSE(trophy.found) << trophy.name;
    }
    EXPECT_EQ(statistics.completionText(), "0.00% completed");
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
