/*
 * Checks how a pack gets its maps, definition and progress, and how a manager builds packs from a
 * list file and opens them in turn. Definitions are read from the data folder and progress from
 * the per-user folder, so a test writes files on either side before it constructs a Mappack or
 * MappackManager. Results are read from public fields, from the MapData records a pack holds and
 * from the files a save leaves. The loading text and clock hooks are static members of Mappack, so
 * a test that replaces them has to put them back.
 */
#include "progression/map_data.h"
#include "progression/mappack.h"
#include "progression/mappack_manager.h"

#include "progression_fixture.h"

#include <vexl/app.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using MappackTest = ProgressionTest;

// Flattens the records to their paths, so that a failed comparison prints names instead of
// pointers and also checks the order.
std::vector<std::string> pathsOf(const std::vector<MapData*>& maps) {
    std::vector<std::string> paths;
    for (const MapData* map : maps) {
        paths.push_back(map->path);
    }
    return paths;
}

// No map file is written here: the counts belong to the built-in set, so adding or removing a
// shipped map changes them. loadMaps also rewrites the path by cutting a leading "./":
// "./maps/LP2/" becomes "maps/LP2/", and "./" becomes the empty path, which takes all 83 maps. An
// unknown folder gives an empty list, not an error.
TEST_F(MappackTest, TakesTheBuiltInMapsByFolder) {
    const struct {
        const char* path;
        std::size_t count;
        const char* storedPath;
    } cases[] = {
        {"maps/LP1/", 6, "maps/LP1/"},
        {"./", 83, ""},
        {"", 83, ""},
        {"./maps/LP2/", 5, "maps/LP2/"},
        {"maps/gohst/", 2, "maps/gohst/"},
        {"maps/m\xc3\xbcll/", 5, "maps/m\xc3\xbcll/"},
        {"maps/todo/", 20, "maps/todo/"},
        {"maps/nothing/", 0, "maps/nothing/"},
    };
    for (const auto& c : cases) {
        Mappack pack;
        pack.path = c.path;
        const auto& maps = pack.loadMaps(false, false);
        EXPECT_EQ(maps.size(), c.count) << c.path;
        EXPECT_EQ(pack.totalMaps, static_cast<int>(c.count)) << c.path;
        EXPECT_EQ(pack.path, c.storedPath) << c.path;
        // A pack's definition lies in the same folder as its maps, and counting it as a map would
        // put totalMaps and the percentages off.
        for (const MapData* map : maps) {
            EXPECT_EQ(map->path.find("mappack.xml"), std::string::npos) << c.path;
        }
    }
    // The order is part of the contract, since the selection margin and unlockNextMap both work
    // from the front of this list.
    Mappack first;
    first.path = "maps/LP1/";
    EXPECT_EQ(pathsOf(first.loadMaps(false, false)),
              (std::vector<std::string>{"maps/LP1/0001.xml", "maps/LP1/008_Level20.xml", "maps/LP1/010_blast.xml",
                                        "maps/LP1/010_fat_speedy.xml", "maps/LP1/035_Level13.xml",
                                        "maps/LP1/040_WauWall.xml"}));
}

TEST_F(MappackTest, PercentagesCountPerfectFullyAndCompletedHalf) {
    writeUser("t/perfect.xml", "<Map perfect=\"1\" completed=\"1\"/>");
    writeUser("t/done.xml", "<Map completed=\"1\"/>");
    Mappack pack;
    // Five paths go in but four maps come out: the empty path adds nothing.
    for (const char* map : {"t/perfect.xml", "t/done.xml", "t/a.xml", "t/b.xml", ""}) {
        pack.addMap(map);
    }
    EXPECT_EQ(pack.totalMaps, 4);
    // The perfect map gives 1 and the completed one 0.5; being completed as well does not count
    // the perfect map twice. 1.5 of 4 is 37.5 percent, which is cut to 37, not rounded.
    EXPECT_FLOAT_EQ(pack.finishedMaps, 1.5f);
    EXPECT_EQ(pack.percentComplete(), 37);

    Mappack empty;
    EXPECT_EQ(empty.percentComplete(), 0);
    // More finished than there are maps would make 200 percent; this throws instead of being
    // capped at 100.
    Mappack broken;
    broken.totalMaps = 1;
    broken.finishedMaps = 2;
    EXPECT_THROW(broken.percentComplete(), std::runtime_error);

    // The manager's constructor throws without a readable list, so an empty one is written first.
    // With no packs the average is 0 and nothing is divided by zero.
    data.write("xml/maps/mappacks.xml", "<Mappacks/>");
    MappackManager manager;
    EXPECT_EQ(manager.averagePercent(), 0); // no visible pack
    const struct {
        int total;
        float finished;
        bool visible;
    } packs[] = {{2, 2, true}, {4, 1.5f, true}, {3, 0, true}, {2, 1, false}};
    for (const auto& p : packs) {
        auto* made = new Mappack;
        made->totalMaps = p.total;
        made->finishedMaps = p.finished;
        made->visible = p.visible;
        manager.packs.push_back(made);
    }
    // The visible packs stand at 100, 37 and 0 percent, and 137 / 3 is cut to 45. The hidden pack
    // at 50 percent counts in neither the sum nor the divisor.
    EXPECT_EQ(manager.averagePercent(), 45);
}

// A margin of N opens the first N maps that are not completed. Completed maps are passed over
// without using up the margin and without being unlocked, so map 4 stays locked in every case. A
// negative margin opens all unfinished maps, and the two extreme values guard against overflow
// when the margin is counted.
TEST_F(MappackTest, SelectionMarginOpensTheFirstUnfinishedMaps) {
    // completed, open, locked, locked, completed, locked
    const char* progress[] = {"<Map completed=\"1\" unlocked=\"1\"/>", "<Map unlocked=\"1\"/>", "<Map/>", "<Map/>",
                              "<Map completed=\"1\"/>", "<Map/>"};
    const struct {
        int margin;
        std::vector<bool> unlocked;
        // With margin 3, maps 1, 2 and 3 are opened and saved. Map 1 was already unlocked, yet its
        // file changes too, because a save writes the full record in place of the short text set
        // up here.
        std::vector<bool> saved; // progress file rewritten
    } cases[] = {
        {3, {true, true, true, true, false, false}, {false, true, true, true, false, false}},
        {0, {true, true, false, false, false, false}, {false, false, false, false, false, false}},
        {-1, {true, true, true, true, false, true}, {false, true, true, true, false, true}},
        {std::numeric_limits<std::int32_t>::min(), {true, true, true, true, false, true},
         {false, true, true, true, false, true}},
        {std::numeric_limits<std::int32_t>::max(), {true, true, true, true, false, true},
         {false, true, true, true, false, true}},
    };
    for (const auto& c : cases) {
        Mappack pack;
        for (int i = 0; i < 6; ++i) {
            const std::string map = "m/" + std::to_string(i) + ".xml";
            // Written anew for each case, since the case before may have saved over these files.
            writeUser(map, progress[i]);
            pack.addMap(map);
        }
        pack.selection_margin = c.margin;
        pack.loadProgress();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(pack.maps[i]->unlocked, c.unlocked[i]) << "margin " << c.margin << " map " << i;
            const bool rewritten = readFile(userFile(pack.maps[i]->path)) != progress[i];
            EXPECT_EQ(rewritten, c.saved[i]) << "margin " << c.margin << " map " << i;
        }
    }
}

TEST_F(MappackTest, LoadMapsReloadsOnlyWhenAsked) {
    int loadingTexts = 0;
    int clockResets = 0;
    // The hooks outlive this test, so the game's own are kept and put back at the end.
    const auto gameLoadingText = Mappack::setLoadingText;
    const auto gameClockReset = Mappack::resetStepClock;
    Mappack::setLoadingText = [&](const std::string& text) {
        EXPECT_EQ(text, "Loading...");
        ++loadingTexts;
    };
    Mappack::resetStepClock = [&] { ++clockResets; };
    Mappack pack;
    pack.path = "maps/LP2/";
    // A copy of the pointers, not a reference: comparing it with the next result shows that the
    // very same records are handed out again.
    const std::vector<MapData*> first = pack.loadMaps(true, false);
    EXPECT_EQ(loadingTexts, 1);
    EXPECT_EQ(clockResets, 1);

    // The file changes behind the pack's back. Without the reload flag the old record stays, and
    // neither hook is called.
    writeUser("maps/LP2/013_bombcar.xml", "<Map perfect=\"1\" name=\"Bomb car\"/>");
    EXPECT_EQ(pack.loadMaps(false, false), first);
    EXPECT_EQ(pack.maps[0]->name, "NoName"); // no file read
    EXPECT_EQ(loadingTexts, 1);
    EXPECT_EQ(clockResets, 1);

    pack.loadMaps(true, true);
    EXPECT_EQ(pack.maps[0]->name, "Bomb car");
    EXPECT_EQ(pack.totalMaps, 5);
    // The perfect attribute alone counts as a full map, even though completed is not set in the
    // file.
    EXPECT_FLOAT_EQ(pack.finishedMaps, 1.0f);
    EXPECT_EQ(loadingTexts, 2);
    EXPECT_EQ(clockResets, 2);
    Mappack::setLoadingText = gameLoadingText;
    Mappack::resetStepClock = gameClockReset;
}

TEST_F(MappackTest, TheDefinitionStaysWithTheDataFolderAcrossSaves) {
    data.write("xml/maps/LP1/mappack.xml",
               "<Mappack name=\"Pack one\" difficulty=\"14\" date=\"20260101\" version=\"0x2\" selection_margin=\"2\""
               " bgm=\"sfx/bgm/game2.ogg\" totalMaps=\"99\" visible=\"1\"/>");
    {
        // The pack lives in its own scope, so the second one below has nothing but the files to
        // get its values from.
        Mappack pack("maps/LP1/");
        pack.loadMaps(false, false);
        pack.unlocked = true;
        pack.totalMaps = 4;
        pack.finishedMaps = 2.5f;
        pack.completed = true;
        pack.save();
        // Difficulty, date, version and margin are not in the saved text, which is why a later
        // start still takes them from the definition. The double slash comes from joining a path
        // that ends in "/" with "/mappack.xml".
        EXPECT_EQ(readFile(vexl::getConfigPath() + "/xml/persistence/maps/LP1//mappack.xml"),
                  "<?xml version=\"1.0\"?>\n<Mappack completed=\"1\" visible=\"1\" unlocked=\"1\" totalMaps=\"4\" "
                  "name=\"Pack one\" finishedMaps=\"2.5\" bgm=\"sfx/bgm/game2.ogg\" />\n");
    }
    Mappack again("maps/LP1/");
    EXPECT_EQ(again.name, "Pack one");
    // The 14 in the definition is out of range and reads as 3, while the version "0x2" below is
    // read as hexadecimal.
    EXPECT_EQ(again.difficulty, 3u);
    EXPECT_EQ(again.date, 20260101);
    EXPECT_EQ(again.version, 2);
    EXPECT_EQ(again.selection_margin, 2);
    EXPECT_EQ(again.bgm, "sfx/bgm/game2.ogg");
    EXPECT_TRUE(again.unlocked);
    EXPECT_TRUE(again.completed);
    // the margin still opens the first two maps (the first ones were opened before)
    writeUser("maps/LP1/0001.xml", "<Map completed=\"1\"/>");
    // Map 0 is now completed, so the margin of 2 moves on to maps 1 and 2. The reload flag makes
    // the pack read the file just written.
    const auto& maps = again.loadMaps(false, true);
    EXPECT_TRUE(maps[1]->unlocked && maps[2]->unlocked);
    EXPECT_FALSE(maps[3]->unlocked);
}

TEST_F(MappackTest, TheProgressFileNamesThePackAfterTheDefinition) {
    data.write("xml/maps/LP2/mappack.xml", "<Mappack name=\"Pack two\" selection_margin=\"1\"/>");
    // The progress file is read after the definition, so its name wins; what it does not mention,
    // such as the margin, keeps the definition's value.
    writeUser("maps/LP2//mappack.xml", "<Mappack name=\"Renamed\" author=\"someone\"/>");
    Mappack pack("maps/LP2/");
    EXPECT_EQ(pack.name, "Renamed");
    EXPECT_EQ(pack.author, "someone");
    EXPECT_EQ(pack.selection_margin, 1) << "the definition still comes from the data folder";
}

// Without a definition the constructor skips the progress file as well, so the unlocked="1"
// written here does not show until loadMaps has run.
TEST_F(MappackTest, AMissingDefinitionKeepsDefaultsAndReadsNoProgress) {
    writeUser("maps/LP3//mappack.xml", "<Mappack unlocked=\"1\"/>");
    Mappack pack("maps/LP3/");
    EXPECT_EQ(pack.name, "NoName");
    EXPECT_EQ(pack.bgm, "sfx/bgm/game1.ogg");
    EXPECT_TRUE(pack.visible);
    EXPECT_FALSE(pack.unlocked);
    pack.loadMaps(false, false);
    EXPECT_TRUE(pack.unlocked);
}

// Entries without a path and elements of another name are skipped. Absolute paths are refused, and
// so is ".." as a folder name at the start or in the middle. "maps/..x/" passes because only a
// whole ".." component counts, not two dots within a name.
TEST_F(MappackTest, PackListsBuildPacksInOrderAndRefuseEscapingPaths) {
    data.write("xml/maps/mappacks.xml",
               "<Mappacks><!-- packs --><Mappack path=\"maps/LP1/\"/><Mappack/><Other path=\"maps/LP3/\"/>"
               "<Mappack path=\"/etc/\"/><Mappack path=\"../up/\"/><Mappack path=\"maps/../../x/\"/>"
               "<Mappack path=\"maps/LP2/\"/><Mappack path=\"maps/..x/\"/></Mappacks>");
    MappackManager manager;
    std::vector<std::string> paths;
    for (const Mappack* pack : manager.packs) {
        paths.push_back(pack->path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"maps/LP1/", "maps/LP2/", "maps/..x/"}));
    EXPECT_EQ(manager.listPath, "xml/maps/mappacks.xml");

    // No file, an empty file, an unclosed element and plain text all end in the same message,
    // which names the list.
    const char* broken[] = {nullptr, "", "<Mappacks><Mappack path=\"maps/LP1/\">", "Mappacks"};
    for (const char* text : broken) {
        if (text) {
            data.write("xml/maps/mappacks.xml", text);
        } else {
            std::filesystem::remove(data.path() / "xml/maps/mappacks.xml");
        }
        try {
            MappackManager failing;
            ADD_FAILURE() << "expected an error for " << (text ? text : "no file");
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Couldn't load xml/maps/mappacks.xml");
        }
    }
}

// A list of a million packs takes minutes to read; a quit asked for meanwhile
// ends the reading at the next pack.
TEST_F(MappackTest, AQuitSignalStopsReadingThePackList) {
    std::string list = "<Mappacks>";
    for (int i = 0; i < 1000; ++i) {
        list += "<Mappack path=\"maps/LP1/\"/>";
    }
    data.write("xml/maps/mappacks.xml", list + "</Mappacks>");
    // The same path a thousand times gives a thousand packs: duplicates are not merged. This count
    // also shows that the list is read in full while no quit is pending.
    EXPECT_EQ(MappackManager().packs.size(), 1000u);
    // SIGTERM ends a process by default, so the App has to exist before the signal is raised.
    vexl::App app("quit test");
    std::raise(SIGTERM);
    ASSERT_TRUE(vexl::App::quitSignalled());
    EXPECT_TRUE(MappackManager().packs.empty());
}

TEST_F(MappackTest, UnlockingOpensTheFirstLockedOneOnly) {
    data.write("xml/maps/mappacks.xml", "<Mappacks><Mappack path=\"maps/LP1/\"/><Mappack path=\"maps/LP2/\"/>"
                                        "<Mappack path=\"maps/LP3/\"/></Mappacks>");
    data.write("xml/maps/LP1/mappack.xml", "<Mappack unlocked=\"1\"/>");
    data.write("xml/maps/LP2/mappack.xml", "<Mappack visible=\"0\"/>");
    MappackManager manager;
    manager.unlockNextPack();
    // The first pack is unlocked already, so the second is the one opened. Opening also makes a
    // hidden pack visible, and only the pack that changed gets a progress file.
    EXPECT_TRUE(manager.packs[1]->unlocked && manager.packs[1]->visible);
    EXPECT_FALSE(manager.packs[2]->unlocked);
    EXPECT_TRUE(std::filesystem::exists(manager.packs[1]->progressFilePath()));
    EXPECT_FALSE(std::filesystem::exists(manager.packs[0]->progressFilePath()));

    Mappack& pack = *manager.packs[0];
    pack.loadMaps(false, false);
    // Each call opens one more map, so two calls reach map 1 and leave map 2 locked.
    pack.unlockNextMap();
    pack.unlockNextMap();
    EXPECT_TRUE(pack.maps[0]->unlocked && pack.maps[1]->unlocked);
    EXPECT_FALSE(pack.maps[2]->unlocked);
    EXPECT_TRUE(std::filesystem::exists(userFile("maps/LP1/008_Level20.xml")));

    Mappack all;
    all.addMap("done/a.xml");
    all.maps[0]->unlocked = true;
    all.unlockNextMap(); // nothing to open: nothing written
    EXPECT_FALSE(std::filesystem::exists(userFile("done/a.xml")));
}

} // namespace
