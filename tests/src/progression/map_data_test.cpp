#include "progression/map_data.h"

#include "progression_fixture.h"

#include <sys/stat.h>

#include <stdexcept>

namespace {

using MapDataTest = ProgressionTest;

const char* const mapPath = "maps/LP1/0001.xml";

MapData loaded() {
    MapData record;
    record.path = mapPath;
    record.load();
    return record;
}

TEST_F(MapDataTest, ReadsNumbersOfTheMapHeader) {
    const struct {
        const char* attributes;
        unsigned difficulty;
        const char* seed;
        int points;
        unsigned version;
    } cases[] = {
        {"difficulty=\"25\"", 3, "", 10, 0},
        {"difficulty=\"10\"", 10, "", 10, 0},
        {"difficulty=\"14\"", 3, "", 10, 0},
        {"difficulty=\"0xB\"", 0, "", 10, 0},
        {"seed=\"0x10\"", 0, "16", 10, 0},
        {"seed=\"lots\"", 0, "0", 10, 0},
        {"seed=\"-42\" points_needed=\"  -3\" version=\"7abc\"", 0, "-42", -3, 7},
    };
    for (const auto& c : cases) {
        data.write(std::string("xml/") + mapPath, std::string("<Map ") + c.attributes + "/>");
        const MapData record = loaded();
        EXPECT_EQ(record.difficulty, c.difficulty) << c.attributes;
        EXPECT_EQ(record.seed, c.seed) << c.attributes;
        EXPECT_EQ(record.points_needed, c.points) << c.attributes;
        EXPECT_EQ(record.version, c.version) << c.attributes;
    }
}

TEST_F(MapDataTest, TheProgressFileBeatsTheMapFile) {
    data.write(std::string("xml/") + mapPath,
               "<Map name=\"First steps\" author=\"Ann\" unlocked=\"1\" odd=\"x\" date=\"1.2.2026\" perfect=\"0x1\"/>");
    const struct {
        const char* progress; // null: no progress file
        const char* name;
        bool unlocked, completed, visible, perfect;
    } cases[] = {
        {nullptr, "First steps", true, false, true, true},
        {"<Map", "First steps", true, false, true, true}, // does not parse: the map file serves
        {"<Map completed=\"1\" unlocked=\"1\"/>", "NoName", true, true, true, false},
        {"<Map completed=\"true\" visible=\"0\"/>", "NoName", false, false, false, false},
        {"<Other/>", "NoName", false, false, true, false},
        {"<MapData completed=\"1\" visible=\"1\" unlocked=\"1\"/>", "NoName", true, true, true, false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(userFile(mapPath));
        if (c.progress) {
            writeUser(mapPath, c.progress);
        }
        const MapData record = loaded();
        const std::string label = c.progress ? c.progress : "no progress file";
        EXPECT_EQ(record.name, c.name) << label;
        EXPECT_EQ(record.unlocked, c.unlocked) << label;
        EXPECT_EQ(record.completed, c.completed) << label;
        EXPECT_EQ(record.visible, c.visible) << label;
        EXPECT_EQ(record.perfect, c.perfect) << label;
        EXPECT_EQ(record.date, c.progress && std::string(c.progress) != "<Map" ? "9091999" : "1.2.2026") << label;
    }
}

TEST_F(MapDataTest, NeitherFileKeepsTheDefaults) {
    const MapData record = loaded();
    EXPECT_EQ(record.name, "NoName");
    EXPECT_EQ(record.date, "9091999");
    EXPECT_EQ(record.points_needed, 10);
    EXPECT_TRUE(record.visible);
    EXPECT_FALSE(record.unlocked);
    EXPECT_EQ(record.path, mapPath);

    // a folder where the progress file belongs reads as no progress file
    std::filesystem::create_directories(userFile(mapPath));
    data.write(std::string("xml/") + mapPath, "<Map name=\"From the map\"/>");
    EXPECT_EQ(loaded().name, "From the map");
}

// A map file that does not parse, with no progress file: unlocking it writes no
// record, so the map reads its own header once its file is mended; a missing
// map file still gets its record, and an older record is kept as it is.
TEST_F(MapDataTest, AMapFileThatDoesNotParseGetsNoRecordWritten) {
    data.write(std::string("xml/") + mapPath, "<Map name=\"Damaged\"");
    MapData damaged = loaded();
    damaged.unlocked = true;
    damaged.save();
    EXPECT_FALSE(std::filesystem::exists(userFile(mapPath)));
    data.write(std::string("xml/") + mapPath, "<Map name=\"Mended\"/>");
    EXPECT_EQ(loaded().name, "Mended");

    MapData missing;
    missing.path = "maps/LP1/missing.xml";
    missing.load();
    missing.unlocked = true;
    missing.save();
    EXPECT_TRUE(std::filesystem::exists(userFile("maps/LP1/missing.xml")));

    MapData won = loaded();
    won.completed = true;
    won.seed = "7"; // a seed reads back as written
    won.save();
    const std::string older = readFile(userFile(mapPath));
    data.write(std::string("xml/") + mapPath, "<Map name=");
    MapData again = loaded();
    again.save();
    EXPECT_EQ(readFile(userFile(mapPath)), older);
    EXPECT_TRUE(again.completed);
}

TEST_F(MapDataTest, SaveMakesTheFoldersWritesTheAttributesInOrderAndReadsBack) {
    std::filesystem::remove_all(data.path() / "user");
    MapData record;
    record.path = mapPath;
    record.name = "A <b> & \"c\"";
    record.difficulty = 4;
    record.version = 2;
    record.completed = true;
    record.dogs_saved = true;
    record.unlocked = true;
    record.author = "Ann";
    record.description = " spaced ";
    record.seed = "16";
    record.points_needed = -5;
    record.save();
    EXPECT_EQ(readFile(userFile(mapPath)),
              "<?xml version=\"1.0\"?>\n"
              "<Map completed=\"1\" perfect=\"0\" leader_saved=\"0\" dogs_saved=\"1\" bone_saved=\"0\" visible=\"1\" "
              "unlocked=\"1\" name=\"A &lt;b> &amp; &quot;c&quot;\" version=\"2\" difficulty=\"4\" author=\"Ann\" "
              "date=\"9091999\" description=\" spaced \" seed=\"16\" points_needed=\"-5\" />\n");

    const MapData back = loaded();
    EXPECT_EQ(back.name, record.name);
    EXPECT_EQ(back.description, " spaced ");
    EXPECT_EQ(back.seed, "16");
    EXPECT_EQ(back.points_needed, -5);
    EXPECT_EQ(back.difficulty, 4u);
    EXPECT_TRUE(back.completed && back.dogs_saved && back.unlocked);
    EXPECT_FALSE(back.perfect || back.leader_saved || back.bone_saved);
}

// A write replaces the file by a new one; a file that already holds the record
// is left as it is (the pack list saves the records its margin opens at every
// showing).
TEST_F(MapDataTest, ARecordTheFileAlreadyHoldsIsNotWrittenAgain) {
    const auto fileId = [] {
        struct stat status {};
        return ::stat(userFile(mapPath).c_str(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    MapData record;
    record.path = mapPath;
    record.save();
    const ino_t first = fileId();
    ASSERT_NE(first, ino_t{0});
    record.save();
    EXPECT_EQ(fileId(), first) << "the same record again";
    record.unlocked = !record.unlocked;
    record.save();
    EXPECT_NE(fileId(), first) << "a changed record";
    EXPECT_NE(readFile(userFile(mapPath)).find(record.unlocked ? "unlocked=\"1\"" : "unlocked=\"0\""),
              std::string::npos);
}

// How many messages told of failed saves: each ends with this sentence.
int tellings(const std::string& said) {
    int count = 0;
    for (std::size_t at = said.find("The game goes on and tries again"); at != std::string::npos;
         at = said.find("The game goes on and tries again", at + 1)) {
        ++count;
    }
    return count;
}

// A won map whose record cannot be written: the older file stays, the game
// reads the win meanwhile, and the first save that succeeds once the folder
// takes writes (here another file's) writes the record too. The player is told
// once for the run of failures, in one message naming every file that failed.
TEST_F(MapDataTest, AWinWhoseRecordFailedToSaveIsWrittenAtTheNextSaveThatSucceeds) {
    MapData record;
    record.path = mapPath;
    record.unlocked = true;
    record.save(); // an older file to keep
    const std::string older = readFile(userFile(mapPath));
    MapData other;
    other.path = "maps/LP1/new.xml";
    {
        BlockedFolder blocked(userFile("maps/LP1"), {"0001.xml", "new.xml"});
        record.completed = true;
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(record.save()) << "the game goes on";
        other.save();
        progression::tellSaveFailures();
        record.perfect = true;
        record.save(); // still the same run of failures
        progression::tellSaveFailures();
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(tellings(told), 1) << told;
        for (const std::string& file : {userFile(mapPath), userFile("maps/LP1/new.xml")}) {
            EXPECT_NE(told.find("Couldn't save to " + file + ": "), std::string::npos) << file << "\n" << told;
        }
        EXPECT_EQ(told.find("//"), std::string::npos) << told;
        EXPECT_EQ(readFile(userFile(mapPath)), older);
        EXPECT_TRUE(loaded().completed) << "the game reads what it saved";
    }
    EXPECT_EQ(readFile(userFile(mapPath)), older) << "nothing written yet";
    MapData third;
    third.path = "maps/LP2/third.xml"; // in a folder of its own, made on the way
    third.save();
    const MapData back = loaded();
    EXPECT_TRUE(back.completed && back.perfect && back.unlocked) << readFile(userFile(mapPath));
    EXPECT_TRUE(std::filesystem::exists(userFile("maps/LP1/new.xml")));

    // Everything is written: the run is over, and the next failure is told again.
    BlockedFolder blocked(userFile("maps/LP1"), {"0001.xml"});
    record.bone_saved = true;
    ::testing::internal::CaptureStderr();
    record.save();
    progression::tellSaveFailures();
    EXPECT_EQ(tellings(::testing::internal::GetCapturedStderr()), 1);
}

// The room comes back with no save in between: the end of the game writes the
// record. While the folder still takes nothing, the end names the file on
// standard error and the older file stays.
TEST_F(MapDataTest, AWinWhoseRecordFailedToSaveIsWrittenAtTheEndOfTheGame) {
    for (const bool roomAtTheEnd : {true, false}) {
        SCOPED_TRACE(roomAtTheEnd ? "room at the end" : "no room at the end");
        progression::forgetSaveFailure();
        MapData record;
        record.path = mapPath;
        record.save();
        const std::string older = readFile(userFile(mapPath));
        ::testing::internal::CaptureStderr();
        {
            BlockedFolder blocked(userFile("maps/LP1"), {"0001.xml"});
            record.completed = true;
            record.save();
            progression::tellSaveFailures();
            if (!roomAtTheEnd) {
                progression::finishSaving();
            }
        }
        if (roomAtTheEnd) {
            progression::finishSaving();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(tellings(said), 1) << said;
        if (roomAtTheEnd) {
            EXPECT_TRUE(loaded().completed) << readFile(userFile(mapPath));
        } else {
            EXPECT_EQ(readFile(userFile(mapPath)), older);
            const std::string last = said.substr(said.rfind("Error: "));
            EXPECT_NE(last.find("Couldn't save to " + userFile(mapPath) + ": "), std::string::npos) << said;
            EXPECT_NE(last.find("What these files held before is kept."), std::string::npos) << said;
        }
    }
}

// A save of the same path that succeeds replaces the write owed, so an older
// text owed is never written over a newer one.
TEST_F(MapDataTest, ANewerSaveReplacesTheWriteOwed) {
    MapData record;
    record.path = mapPath;
    record.save();
    {
        BlockedFolder blocked(userFile("maps/LP1"), {"0001.xml"});
        record.completed = true;
        record.save();
    }
    record.completed = false; // as written before: the file already holds it
    record.save();
    progression::finishSaving();
    EXPECT_FALSE(loaded().completed) << readFile(userFile(mapPath));
}

} // namespace
