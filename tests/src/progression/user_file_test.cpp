#include "progression/map_data.h"
#include "progression/user_file.h"

#include "progression_fixture.h"

#include <pugixml.hpp>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using UserFileTest = ProgressionTest;

TEST(UserFilePaths, RefusesPathsLeadingOutside) {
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
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"  -7x", -7}, {"+3", 3}, {"0x10", 0}, {"abc", 0}, {"", 0}, {nullptr, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(progression::readDecimal(c.text), c.value) << (c.text ? c.text : "null");
    }
}

// A writer killed at any moment leaves the old file or the new one, never a cut one.
TEST_F(UserFileTest, AKilledWriterLeavesAFileThatParses) {
    MapData record;
    record.path = "maps/LP1/0001.xml";
    record.description = std::string(20000, 'x'); // a write that takes a while
    record.save();
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (std::uint32_t i = 0;; ++i) {
                record.version = i;
                record.name.assign(i % 977, 'n');
                record.save();
            }
        }
        usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(record.progressFilePath().c_str())) << "round " << round;
        ASSERT_TRUE(document.child("Map")) << "round " << round;
    }
}

} // namespace
