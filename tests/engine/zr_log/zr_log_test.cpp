/*
 * Checks the assertion macro's printed line, the list of backends that the settings produce, and
 * the text a record holds and a backend writes. Logger and settings store are reached through
 * static state, so the fixture shuts the logger down and clears the store pointer after each of
 * its tests. The order of a settings test is fixed: write the settings file, create and install
 * the store, then start the logger.
 */
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_log/zr_log_assert_backend.h"
#include "zr_log/zr_log_record.h"
#include "zr_log/zr_log_terminal_backend.h"
#include "zr_persistence/zr_persistence.h"

#include "engine_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(ZR_ASSERT, PrintsOneLineAndContinues) {
    int next = 0;
    CaptureStdout();
    // Must stay directly above the assertion: the expected text uses this line's number plus one,
    // so a line put between them breaks the comparison.
    const int line = __LINE__ + 1;
    ZR_ASSERT("ZR_TEST", 1 + 1 == 3, "Value %d of '%s'", 7, "x");
    next = 1;
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(out, "[ZR_TEST] Assertion '1 + 1 == 3' at tests/engine/zr_log/zr_log_test.cpp:" +
                       std::to_string(line) + " failed: Value 7 of 'x'\n")
        << "the source file by its path in the repository";
    EXPECT_EQ(next, 1);

    CaptureStdout();
    ZR_ASSERT("ZR_TEST", true, "never");
    EXPECT_EQ(GetCapturedStdout(), "");
}

class LogTest : public ::testing::Test {
protected:
    // The logger goes down while the store still exists; the unique_ptr member frees the store
    // afterwards, when the fixture is destroyed.
    void TearDown() override {
        zr_Log::shutdown();
        zr_Persistence::instance = nullptr;
    }

    // Runs zr_Log::init over a "zr_log" settings file (null: none).
    void initWith(const char* entries) {
        if (entries) {
            data.write("zr_persistence/zr_log.xml",
                       std::string("<Persistence>") + entries + "</Persistence>");
        }
        CaptureStdout(); // the settings store reports its own missing group
        persistence = std::make_unique<zr_Persistence>();
        zr_Persistence::instance = persistence.get();
        zr_Log::init();
        GetCapturedStdout();
    }

    // The backends' kinds in order: 'T' terminal, 'A' assertion, with levels.
    static std::string layout() {
        // Gives for example "T4 A1 ", with a blank after each entry, so one string comparison
        // covers kind, level and order. Anything that is not a terminal backend counts as 'A'.
        std::string text;
        for (const auto& entry : zr_Log::backends()) {
            text += dynamic_cast<zr_LogTerminalBackend*>(entry.backend) ? "T" : "A";
            text += std::to_string(entry.level) + " ";
        }
        return text;
    }

    zr_test::TempWorkingDir data;
    std::unique_ptr<zr_Persistence> persistence;
};

TEST_F(LogTest, BackendsFromSettings) {
    // Without a file the terminal gets level 4 and the assertion backend level 1. Higher levels
    // come first, so assert_level 5 turns the order into "A5 T4 ", while at equal levels the
    // terminal stays in front.
    const struct {
        const char* entries;
        const char* layout;
    } cases[] = {
        {nullptr, "T4 A1 "},
        {"<enabled>0</enabled>", ""},
        {"<enabled>true</enabled>", ""}, // a word reads as false
        {"<assert_level>5</assert_level>", "A5 T4 "},
        {"<assert_level>4</assert_level>", "T4 A4 "},
        {"<terminal_enabled>0</terminal_enabled>", "A1 "},
        {"<assert_enabled>0</assert_enabled><terminal_level>7</terminal_level>", "T7 "},
        // Held at the highest level in use, not turned negative.
        {"<assert_level>4294967295</assert_level>", "A7 T4 "},
        {"<terminal_level>-1</terminal_level>", "T7 A1 "},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps the settings file of one case out of the next.
        zr_test::TempWorkingDir folder;
        if (c.entries) {
            folder.write("zr_persistence/zr_log.xml", std::string("<Persistence>") + c.entries + "</Persistence>");
        }
        CaptureStdout();
        zr_Persistence store;
        zr_Persistence::instance = &store;
        zr_Log::init();
        GetCapturedStdout();
        EXPECT_EQ(layout(), c.layout) << (c.entries ? c.entries : "no file");
        EXPECT_FALSE(store.hasValue("zr_log", "enabled")); // the group was freed
        zr_Log::update();
        zr_Log::shutdown();
        EXPECT_EQ(layout(), "");
    }
}

struct CountingBackend : zr_LogInterfaceBackend {
    // Keeps references to the test's vector and counter, so both have to outlive the backend;
    // shutdown deletes it while they are still in scope.
    CountingBackend(std::vector<int>& flushes, int tag, int& deleted) : flushes(flushes), tag(tag), deleted(deleted) {}
    ~CountingBackend() override { ++deleted; }
    void write(const zr_LogRecord&) override {}
    void flush() override { flushes.push_back(tag); }
    std::vector<int>& flushes;
    int tag;
    int& deleted;
};

TEST_F(LogTest, AddBackendOrdersByLevelAndFlushesInOrder) {
    // With logging disabled init adds no backend, so the list holds just the four added here.
    initWith("<enabled>0</enabled>");
    std::vector<int> flushes;
    int deleted = 0;
    zr_Log::addBackend({new CountingBackend(flushes, 1, deleted), 3});
    zr_Log::addBackend({new CountingBackend(flushes, 2, deleted), 5});
    zr_Log::addBackend({new CountingBackend(flushes, 3, deleted), 3});
    zr_Log::addBackend({new CountingBackend(flushes, 4, deleted), -1});
    zr_Log::update();
    // Level 5 leads; of the two at level 3 the one added later goes first, so tag 3 precedes tag
    // 1; level -1 comes last.
    EXPECT_EQ(flushes, (std::vector<int>{2, 3, 1, 4}));
    zr_Log::shutdown();
    EXPECT_EQ(deleted, 4);
}

TEST_F(LogTest, LogEntryPrintsNothing) {
    initWith("<terminal_level>7</terminal_level>");
    CaptureStdout();
    // Runs below, at and above the terminal's level 7, so the silence does not depend on the
    // level.
    for (int level = 0; level < 10; ++level) {
        zr_Log::log(level, "ZR_TEST", __FILE__, __LINE__, "message %d %s", level, "text");
        ZR_LOG(level, "ZR_TEST", "via macro %d", level);
    }
    EXPECT_EQ(GetCapturedStdout(), "");
}

// Builds the va_list that the record's constructor takes; the record has to be made before va_end,
// while the list is valid. The level is fixed at 6.
zr_LogRecord makeRecord(const char* tag, const char* file, int line, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    zr_LogRecord record(6, tag, file, line, format, arguments);
    va_end(arguments);
    return record;
}

TEST(zr_LogRecord, FormatsAndTruncates) {
    const zr_LogRecord record = makeRecord("ZR_GAME", "src/game", 12, "Loading %s", "map");
    EXPECT_EQ(record.level, 6);
    EXPECT_EQ(record.tag, "ZR_GAME");
    EXPECT_EQ(record.message, "Loading map");
    EXPECT_EQ(record.location, " @src/game (12)");
    EXPECT_TRUE(std::regex_match(record.timestamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << record.timestamp;

    const std::string longText(2000, 'x');
    // A message is cut at 1022 characters: 2000 go in and 1022 come out.
    EXPECT_EQ(makeRecord("T", "f", 1, "%s", longText.c_str()).message, std::string(1022, 'x'));
}

TEST(zr_LogTerminalBackend, WritesTimestampTagMessageLocation) {
    zr_LogRecord record = makeRecord("ZR_GAME", "src/game", 12, "Loading");
    record.timestamp = "2019-05-04T13:07:21Z";
    zr_LogTerminalBackend terminal;
    zr_LogAssertBackend silent;
    CaptureStdout();
    terminal.write(record);
    silent.write(record);
    // Timestamp and tag stand together without a blank, and the blank before '@' belongs to the
    // location text. The assertion backend adds nothing to the output.
    EXPECT_EQ(GetCapturedStdout(), "2019-05-04T13:07:21ZZR_GAME Loading @src/game (12)\n");
}

} // namespace
