/*
 * Exercises the helpers under the per-user files: the check on relative paths, the decimal reader,
 * the replacing write and the loader for both XML libraries. A write goes through a ".tmp" name
 * beside its target, and a file that does not parse is moved to a ".bad" name, so the tests
 * inspect these neighbours as well as the result. The last test saves a real record from a child
 * process and kills it at varying moments.
 */
#include "progression/map_data.h"
#include "progression/user_file.h"

#include "progression_fixture.h"

#include <pugixml.hpp>
#include <tinyxml.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using UserFileTest = ProgressionTest;

TEST(UserFilePaths, RefusesPathsLeadingOutside) {
    // Only a whole ".." component is refused, so "..x" and "..maps" pass as ordinary names.
    // "maps/../x/" is refused although it would resolve to a place inside, and the empty path is
    // accepted.
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"maps/LP1/", true}, {"", true},        {"./", true},          {"maps/..x/", true},   {"..maps/", true},
        {"/etc/", false},    {"../", false},    {"..", false},         {"maps/../x/", false}, {"maps/..", false},
        {"//x/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progression::isSafeRelativePath(c.path), c.safe) << c.path;
    }
}

TEST(UserFilePaths, ReadsLeadingDecimals) {
    // Reading skips leading spaces, takes a sign and stops at the first character that is no
    // digit: "0x10" stops at the x and gives 0. Text without digits and null give 0 too.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"0x10", 0}, {"abc", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(progression::readDecimal(c.text), c.value) << (c.text ? c.text : "null");
    }
}

TEST_F(UserFileTest, TheTemporaryIsMadeFreshAndTheFolderHoldsOnlyTheResult) {
    const std::string file = userFile("eggs.xml");
    const std::string outside = (data.path() / "outside.txt").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before any
    // case runs.
    std::ofstream(outside) << "not ours";
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"stale temporary of a killed write", [&] { writeUser("eggs.xml.tmp", "half a fi"); }},
        {"link planted at the temporary's name", [&] { std::filesystem::create_symlink(outside, file + ".tmp"); }},
        {"dangling link", [&] { std::filesystem::create_symlink(outside + ".none", file + ".tmp"); }},
    };
    // The cases share one target, so from the second on the write replaces an existing file.
    // Creating a link fails if its name is taken, so each round also needs the temporary of the
    // previous one gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        EXPECT_TRUE(progression::writeFileReplacing(file, "<new/>"));
        EXPECT_EQ(readFile(file), "<new/>");
        // symlink_status looks at the link itself; a plain exists() would follow a dangling link
        // and report nothing there.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file + ".tmp")));
        EXPECT_FALSE(std::filesystem::is_symlink(file));
        // Writing through a planted link would have changed this file, or created the missing
        // target checked next.
        EXPECT_EQ(readFile(outside), "not ours");
        EXPECT_FALSE(std::filesystem::exists(outside + ".none"));
    }
}

TEST_F(UserFileTest, AnUnreadableFileIsKeptBesideItsReplacement) {
    struct Case {
        const char* content;
        bool kept;
    } cases[] = {{"<Map completed=\"1\"", true}, {"", true}, {"<Map completed=\"1\"/>", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Removes the copy kept by the previous case, so that the check below speaks for this one
        // alone.
        std::filesystem::remove(userFile("record.xml.bad"));
        writeUser("record.xml", c.content);
        pugi::xml_document document;
        EXPECT_EQ(progression::loadUserDocument(userFile("record.xml"), document), !c.kept);
        EXPECT_EQ(std::filesystem::exists(userFile("record.xml.bad")), c.kept);
        if (c.kept) {
            EXPECT_EQ(readFile(userFile("record.xml.bad")), c.content);
            // The broken file is moved, not copied: its content is now under the ".bad" name only.
            EXPECT_FALSE(std::filesystem::exists(userFile("record.xml")));
        }
    }
    // Nothing there, or a folder in the file's place: nothing to keep.
    pugi::xml_document document;
    EXPECT_FALSE(progression::loadUserDocument(userFile("missing.xml"), document));
    std::filesystem::create_directory(userFile("folder.xml"));
    EXPECT_FALSE(progression::loadUserDocument(userFile("folder.xml"), document));
    EXPECT_FALSE(std::filesystem::exists(userFile("missing.xml.bad")));
    EXPECT_FALSE(std::filesystem::exists(userFile("folder.xml.bad")));
}

// Either reader refuses a file nested deeper than the limit, naming it, as one that does not parse.
TEST_F(UserFileTest, FilesNestedTooDeepReadAsFilesThatDoNotParse) {
    // The two sides of the limit: 256 levels still load, 257 do not.
    for (const int depth : {256, 257}) {
        std::string text = "<QuenvikPersistence/>";
        // Starts at 1 because the innermost element is already one level; depth 256 therefore
        // takes 255 wrappings.
        for (int i = 1; i < depth; ++i) {
            text = "<QuenvikPersistence>" + text + "</QuenvikPersistence>";
        }
        writeUser("persistence.xml", text);
        pugi::xml_document pugiDocument;
        TiXmlDocument tinyDocument;
        testing::internal::CaptureStderr();
        EXPECT_EQ(progression::loadUserDocument(userFile("persistence.xml"), pugiDocument), depth == 256);
        EXPECT_EQ(progression::loadUserDocument(userFile("persistence.xml"), tinyDocument), depth == 256);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("persistence.xml' nests its elements deeper") != std::string::npos, depth == 257) << said;
    }
}

// A writer killed at any moment leaves the old file or the new one, never a cut one.
TEST_F(UserFileTest, AKilledWriterLeavesAFileThatParses) {
    MapData record;
    record.path = "maps/LP1/0001.xml";
    record.description = std::string(20000, 'x'); // a write that takes a while
    // A complete file must exist before the first child starts, or a kill during its first save
    // could leave nothing to load.
    record.save();
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child works on its own copy of the record and never leaves this loop, so no test
        // code after it runs twice.
        if (child == 0) {
            for (std::uint32_t i = 0;; ++i) {
                record.version = i;
                // Lengths from 0 to 976 make successive files differ in size, so that a mix of old
                // and new content would be likely to show.
                record.name.assign(i % 977, 'n');
                record.save();
            }
        }
        // Waits 0 to 3000 microseconds, so the kill can fall before, during or between saves.
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone; only then is nobody writing while the parent loads
        // the file.
        waitpid(child, &status, 0);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(record.progressFilePath().c_str())) << "round " << round;
        ASSERT_TRUE(document.child("Map")) << "round " << round;
    }
}

} // namespace
