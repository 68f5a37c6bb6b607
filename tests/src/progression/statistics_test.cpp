/*
 * Checks the lifetime of the player's counters: a Statistics object makes the per-user folders,
 * clears old temporaries and reads persistence.xml when constructed, and writes the file again on
 * save. Its constructor also loads the pack list, so the fixture has to supply one before any
 * object is made. Most tests prepare files, construct, compare fields and then read back what was
 * saved, with inner scopes separating one start of the game from the next. The rest cover the
 * completion figure, which joins packs and trophies, the list of downloaded packs, and the random
 * line, whose choice depends on the shared random generator.
 */
#include "progression/mappack.h"
#include "progression/mappack_manager.h"
#include "progression/statistics.h"

#include "game/game.h"
#include "game/global_random.h"
#include "progression_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

// Writes an empty pack list, without which constructing Statistics throws. The base constructor
// has already run by then, so the data folder exists.
class StatisticsTest : public ProgressionTest {
protected:
    StatisticsTest() { data.write("xml/maps/mappacks.xml", "<Mappacks/>"); }
};

// Wraps attributes in the two elements under which the counters are looked up; with another name
// at either level they are ignored.
std::string general(const std::string& attributes) {
    return "<?xml version=\"1.0\"?><QuenvikPersistence><General " + attributes + "/></QuenvikPersistence>";
}

TEST_F(StatisticsTest, FirstStartMakesTheFoldersAndTheSecondReadsTheSave) {
    // The fixture has already made part of this tree, so it is removed to show that the
    // constructor builds the folders itself.
    std::filesystem::remove_all(data.path() / "user");
    {
        Statistics stats;
        for (const char* folder : {"", "/xml/", "/xml/persistence/", "/xml/persistence/maps/"}) {
            EXPECT_TRUE(std::filesystem::is_directory(vexl::getConfigPath() + folder)) << folder;
        }
        EXPECT_TRUE(stats.first_start);
        EXPECT_TRUE(stats.start_in_fullscreen);
        // One sum stands for four counters that start at 0. The version is 0 in memory on a first
        // start but is written as 1, so the second start reads 1.
        EXPECT_EQ(stats.quenviks_saved + stats.game_started + stats.highest_score + stats.persistence_version, 0);
        stats.quenviks_killed = 3;
        stats.quenviks_saved = 4;
        stats.highest_score = 1200;
        stats.onlineScore = 2.5;
        stats.save();
    }
    // The whole text is compared, so the order of attributes and the indentation are fixed too.
    // first_start is written as 0 although the object still held true, and that is how the next
    // start knows it is not the first.
    EXPECT_EQ(readFile(userFile("persistence.xml")),
              "<?xml version=\"1.0\" ?>\n<QuenvikPersistence>\n"
              "    <General quenviks_killed=\"3\" quenviks_saved=\"4\" time_played=\"0\" first_start=\"0\" "
              "start_in_fullscreen=\"1\" voted=\"0\" points_collected=\"0\" credits_seen=\"0\" levels_started=\"0\" "
              "game_started=\"0\" bombs_exploded=\"0\" burgers_eaten=\"0\" buttons_clicked=\"0\" "
              "highest_score=\"1200\" persistence_version=\"1\" onlineScore=\"2.5\" />\n"
              "</QuenvikPersistence>\n");
    Statistics second;
    EXPECT_FALSE(second.first_start);
    EXPECT_EQ(second.persistence_version, 1);
    EXPECT_EQ(second.quenviks_killed, 3);
    EXPECT_EQ(second.highest_score, 1200);
    EXPECT_DOUBLE_EQ(second.onlineScore, 2.5);
}

// Reading skips leading blanks, takes a sign and digits, and stops at the first other character:
// "12abc" gives 12, and "0x10" gives 0 because it stops at the x. Without digits the value is 0.
TEST_F(StatisticsTest, ReadsCountersAsLeadingDecimals) {
    const struct {
        const char* value;
        int read;
    } cases[] = {{"12", 12},
                 {"12abc", 12},
                 {"abc", 0},
                 {"0x10", 0},
                 {" -4", -4},
                 {"", 0},
                 // beyond the 32-bit range: held at its ends, as stepping holds them
                 {"2147483647", std::numeric_limits<std::int32_t>::max()},
                 {"2147483648", std::numeric_limits<std::int32_t>::max()},
                 {"4294967296", std::numeric_limits<std::int32_t>::max()},
                 {"99999999999", std::numeric_limits<std::int32_t>::max()},
                 {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
                 {"-2147483649", std::numeric_limits<std::int32_t>::min()},
                 {"-99999999999", std::numeric_limits<std::int32_t>::min()}};
    for (const auto& c : cases) {
        writeUser("persistence.xml", general(std::string("quenviks_saved=\"") + c.value + "\" quenviks_killed=\"" +
                                             c.value + "\" voted=\"" + c.value + "\""));
        Statistics stats;
        EXPECT_EQ(stats.quenviks_saved, c.read) << c.value;
        EXPECT_EQ(stats.quenviks_killed, c.read) << c.value;
        // A flag is read as a number as well: any value other than 0 sets it, so "-4" and "12abc"
        // count as true.
        EXPECT_EQ(stats.voted, c.read != 0) << c.value;
    }
}

// Temporaries left by writes killed in an earlier run go at the start, whichever
// file they were for; anything not named as a temporary of ours stays.
TEST_F(StatisticsTest, StartingRemovesTheTemporariesOfKilledWrites) {
    const std::string outside = (data.path() / "outside.xml").string();
    std::ofstream(outside) << "not ours";
    for (const char* stale : {"persistence.xml.tmp", "config.xml.tmp", "eggs.xml.tmp", "maps/LP1/0001.xml.tmp",
                              "maps/LP1//mappack.xml.tmp"}) {
        writeUser(stale, "<half");
    }
    // Close misses: a finished record, temporaries whose names do not end in ".xml.tmp", one with
    // a further ending, and the bare suffix.
    const char* kept[] = {"maps/LP1/0001.xml", "notes.tmp", "picture.png.tmp", "maps/LP1/0001.xml.tmp.old", ".tmp"};
    for (const char* file : kept) {
        writeUser(file, "mine");
    }
    // A matching name is not enough: a folder and a symbolic link that carry one both stay, and
    // the file behind the link keeps its content.
    std::filesystem::create_directory(userFile("trophies.xml.tmp"));
    std::filesystem::create_symlink(outside, userFile("achievements.xml.tmp"));

    Statistics stats;
    // The pack's temporary was written with a double slash and is looked up with one; both name
    // the same file. Those below maps/LP1 show that the search goes into subfolders.
    for (const char* stale : {"persistence.xml.tmp", "config.xml.tmp", "eggs.xml.tmp", "maps/LP1/0001.xml.tmp",
                              "maps/LP1/mappack.xml.tmp"}) {
        EXPECT_FALSE(std::filesystem::exists(userFile(stale))) << stale;
    }
    for (const char* file : kept) {
        EXPECT_TRUE(std::filesystem::exists(userFile(file))) << file;
    }
    EXPECT_TRUE(std::filesystem::is_directory(userFile("trophies.xml.tmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(userFile("achievements.xml.tmp")));
    EXPECT_EQ(readFile(outside), "not ours");
}

// Damaged and merely unfamiliar files are told apart. Text that does not parse is kept beside as
// ".bad", so that the save does not destroy it, whereas a well-formed document with other element
// names gives the defaults and no copy.
TEST_F(StatisticsTest, BadFilesKeepTheDefaults) {
    const struct {
        const char* text;
        bool unreadable; // kept beside as ".bad"
    } files[] = {
        {"", true},
        {"<?xml version=\"1.0\"?><QuenvikPersistence><General quenviks_saved=\"5\"", true}, // cut off
        {"<Other><General quenviks_saved=\"5\"/></Other>", false},
        {"<QuenvikPersistence><Other quenviks_saved=\"5\"/></QuenvikPersistence>", false},
    };
    for (const auto& file : files) {
        // A copy left by the case before would make the check for the next file meaningless.
        std::filesystem::remove(userFile("persistence.xml.bad"));
        writeUser("persistence.xml", file.text);
        Statistics stats;
        EXPECT_EQ(stats.quenviks_saved, 0) << file.text;
        EXPECT_TRUE(stats.first_start) << file.text;
        stats.save();
        EXPECT_EQ(std::filesystem::exists(userFile("persistence.xml.bad")), file.unreadable) << file.text;
        if (file.unreadable) {
            EXPECT_EQ(readFile(userFile("persistence.xml.bad")), file.text) << "the damaged counters are kept";
        }
    }
    // A folder cannot be created while a file has the name, so the last case's save is removed
    // first.
    std::filesystem::remove(userFile("persistence.xml"));
    std::filesystem::create_directory(userFile("persistence.xml")); // unreadable as a file
    Statistics stats;
    EXPECT_EQ(stats.quenviks_saved, 0);
    ::testing::internal::CaptureStderr();
    // The capture starts before the save, so the message is caught whichever of the two calls
    // prints it.
    stats.save(); // reports and leaves the folder alone
    progression::tellSaveFailures();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Couldn't save to " + userFile("persistence.xml") + ": "),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(userFile("persistence.xml")));
}

// Saving writes a fixed set of attributes, not the ones that were read, so "extra" is gone
// afterwards. It does not stop the reading either: burgers_eaten comes after it and still arrives.
// The score is written as a number in its short form, so "1e20" comes back as "1e+20".
TEST_F(StatisticsTest, UnknownAttributesAreDroppedAndScoresKeepTheirForm) {
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {{"2.5", "onlineScore=\"2.5\""}, {"1e20", "onlineScore=\"1e+20\""}, {"-3", "onlineScore=\"-3\""}};
    for (const auto& c : cases) {
        writeUser("persistence.xml", general(std::string("extra=\"1\" onlineScore=\"") + c.stored + "\" burgers_eaten=\"9\""));
        {
            Statistics stats;
            EXPECT_EQ(stats.burgers_eaten, 9);
            stats.save();
        }
        const std::string text = readFile(userFile("persistence.xml"));
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
        EXPECT_EQ(text.find("extra"), std::string::npos) << text;
    }
}

TEST_F(StatisticsTest, CompletionAddsPacksAndTrophies) {
    // Written before the object is made, so that the four trophies are there to be marked as
    // found.
    data.write("xml/entities/trophies.xml", "<QuenvikTrophies><Trophy name=\"a\"/><Trophy name=\"b\"/>"
                                            "<Trophy name=\"c\"/><Trophy name=\"d\"/></QuenvikTrophies>");
    Statistics stats;
    EXPECT_EQ(stats.completionText(), "0.00% completed");
    for (int i = 0; i < 2; ++i) {
        auto* pack = new Mappack;
        pack->totalMaps = 3;
        pack->finishedMaps = 3;
        stats.mappacks.packs.push_back(pack);
    }
    stats.trophies.trophies[0]->found = true;
    stats.trophies.trophies[2]->found = true;
    // The result is in hundredths of a percent. Two full packs average 100 and give 75, two of
    // four trophies give 1250, and the sum 1325 is shown as 13.25.
    EXPECT_EQ(stats.totalPercent(), 1325);
    EXPECT_EQ(stats.completionText(), "13.25% completed");
    stats.mappacks.packs[0]->finishedMaps = 1.5f; // 50 and 100: 56
    stats.trophies.trophies[1]->found = true;      // 7500 / 4
    // The packs now average 75, and three quarters of that is 56.25, cut to 56. Three of four
    // trophies give 1875, so the sum is 1931.
    EXPECT_EQ(stats.totalPercent(), 56 + 1875);
    EXPECT_EQ(stats.completionText(), "19.31% completed");
}

// The error of the pack list passes through the Statistics constructor unchanged, so the caller
// gets the same message as from MappackManager itself.
TEST_F(StatisticsTest, WithoutAPackListTheStartFails) {
    std::filesystem::remove(data.path() / "xml/maps/mappacks.xml");
    try {
        Statistics stats;
        ADD_FAILURE() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Couldn't load xml/maps/mappacks.xml");
    }
}

TEST_F(StatisticsTest, DownloadedPacksComeFromTheListInThePerUserFolderOnce) {
    // The configuration folder already ends in "/", so this path has a double slash. The error
    // text and listPath are expected to repeat it exactly.
    const std::string list = vexl::getConfigPath() + "/xml/maps/mappacks_download.xml";
    {
        // Constructing succeeds without the download list; the list is read, and can fail, when it
        // is first asked for.
        Statistics stats;
        try {
            stats.downloadedPacks();
            ADD_FAILURE() << "expected an error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Couldn't load " + list);
        }
    }
    std::filesystem::create_directories(std::filesystem::path(list).parent_path());
    std::ofstream(list) << "<Mappacks><Mappack path=\"maps/extra/\"/><Mappack path=\"maps/more/\"/></Mappacks>";
    Statistics stats;
    MappackManager* downloaded = stats.downloadedPacks();
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->listPath, list);
    ASSERT_EQ(downloaded->packs.size(), 2u);
    EXPECT_EQ(downloaded->packs[1]->path, "maps/more/");
    // The same pointer again: the second call hands out the manager made by the first and does not
    // read the list anew.
    EXPECT_EQ(stats.downloadedPacks(), downloaded);
    EXPECT_TRUE(stats.mappacks.packs.empty()) << "the shipped list is another";
}

TEST_F(StatisticsTest, RandomLinePicksByTheNextDraw) {
    Statistics stats;
    // Values chosen to show the cutting: 150 seconds read as 2 minutes, and -2.7 is shown as -2,
    // where rounding down would give -3.
    stats.quenviks_killed = 7;
    stats.time_played = 150;
    stats.onlineScore = -2.7;
    EXPECT_EQ(stats.randomLine(true), "Quenvik Arcade Edition");
    // Indexed by the pick. The null entries are lines whose text is not compared; they still have
    // to come up once.
    const char* starts[] = {"Quenviks killed: 7", "Quenviks saved: 0", "Time played: 2 minutes", "Points collected: 0",
                            "Levels started: 0", "Credits seen: 0 times", "Game started: 0 times", "Bombs exploded: 0",
                            "Burgers eaten: 0", "Buttons clicked: 0", "Trophies found: 0/0", "Pi = 3.14159265",
                            nullptr, "Highest score: 0", nullptr, "Gotta save 'em all!", "Online Score: -2"};
    std::vector<bool> seen(17);
    // Enough seeds for all 17 lines to turn up, which the count after the loop demands.
    for (std::uint32_t seed = 1; seed < 400; ++seed) {
        // A generator of the same kind and seed foretells the draw that randomLine will take.
        std::mt19937 copy(seed);
        const auto drawn = static_cast<std::int32_t>(copy());
        // A draw of 2100 leaves 53 after 2047, still 53 after 100, and 2 after 17, the time
        // played. The absolute value is taken in 64 bits because the lowest 32-bit number has no
        // positive counterpart in 32 bits.
        const int pick = static_cast<int>(std::llabs(static_cast<long long>(drawn)) % 2047 % 100 % 17);
        seedRandom(seed);
        const std::string line = stats.randomLine(false);
        if (starts[pick]) {
            EXPECT_EQ(line, starts[pick]) << "seed " << seed;
        }
        seen[pick] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 17);

    // Without a running game the line is not the arcade one, and no game is made for it.
    seedRandom(5);
    const std::string line = stats.randomLine();
    // The line above used up a draw, so the seed is set again to make both calls choose from the
    // same number.
    seedRandom(5);
    EXPECT_EQ(line, stats.randomLine(false));
    EXPECT_FALSE(Game::exists());
}

} // namespace
