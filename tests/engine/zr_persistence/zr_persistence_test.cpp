/*
 * Checks how zr_Persistence finds a settings group on disk, keeps it in memory, converts its text
 * on reading and writes it back. The tests put small XML files into a temporary folder, load a
 * group by its file name and then read keys from it; files under the platform's folder are tried
 * before the shared one. A group stays in the store until freeGroup, so the order of writing,
 * loading and freeing decides which content a read sees. Two reader families are compared:
 * loadValue takes a default for absent keys, while the get functions create the missing key.
 */
#include "zr_persistence/zr_persistence.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

// Builds a whole settings document around the given child elements. The root must be named
// Persistence, because loadGroup rejects a file that parses but has another root.
std::string settings(const std::string& entries) {
    return "<?xml version=\"1.0\"?>\n<Persistence>" + entries + "</Persistence>\n";
}

class PersistenceTest : public ::testing::Test {
protected:
    // A fresh folder for each test, since the framework builds a new fixture every time; files
    // written by one test cannot be found by the next.
    zr_test::TempWorkingDir data;
};

// Both files define fps, but only the shared one has loading_scene. If the two were merged,
// loading_scene would be present after the load; instead the platform file hides the shared file
// completely and the caller's default is returned.
TEST_F(PersistenceTest, PlatformFileWinsWithoutMerging) {
    data.write("zr_persistence/windows/zr_game.xml", settings("<fps>30</fps>"));
    data.write("zr_persistence/zr_game.xml", settings("<fps>60</fps><loading_scene>x</loading_scene>"));
    zr_Persistence store;
    EXPECT_TRUE(store.loadGroup("zr_game"));
    EXPECT_EQ(store.loadValue<std::int32_t>("zr_game", "fps", 1), 30);
    EXPECT_FALSE(store.hasValue("zr_game", "loading_scene"));
    EXPECT_EQ(store.loadValue("zr_game", "loading_scene", "none"), "none");
}

// A platform file that is absent or cannot be parsed lets the shared file answer with 60. One that
// parses with the wrong root ends the search: the load fails and fps gives the default, although a
// good shared file exists.
TEST_F(PersistenceTest, FallsBackToTheSharedFile) {
    const struct {
        const char* platformContent; // null: no platform file
        bool loads;
        const char* fps;
    } cases[] = {
        {nullptr, true, "60"},
        {"", true, "60"},                      // empty
        {"<Persistence><fps>30</fps>", true, "60"}, // malformed
        {"<Other><fps>30</fps></Other>", false, ""}, // parses, wrong root: no fall-back
    };
    for (const auto& c : cases) {
        // Each case gets its own folder and its own store. With a shared folder the platform file
        // of an earlier case would remain for the next, and with a shared store a group already
        // loaded would not be read again.
        zr_test::TempWorkingDir folder;
        if (c.platformContent) {
            folder.write("zr_persistence/windows/zr_game.xml", c.platformContent);
        }
        folder.write("zr_persistence/zr_game.xml", settings("<fps>60</fps>"));
        zr_Persistence store;
        EXPECT_EQ(store.loadGroup("zr_game"), c.loads) << (c.platformContent ? c.platformContent : "none");
        EXPECT_EQ(store.loadValue("zr_game", "fps", ""), c.fps);
    }
}

TEST_F(PersistenceTest, ArcadePlatformFolder) {
    data.write("zr_persistence/windows/game.xml", settings("<a>1</a>"));
    data.write("zr_persistence/arcade/game.xml", settings("<a>2</a>"));
    zr_Persistence store;
    // The platform is set between construction and loadGroup, because the folder is chosen when
    // the group is loaded. With the initial "windows" the result would be 1 instead of 2.
    store.platform = "arcade";
    store.loadGroup("game");
    EXPECT_EQ(store.loadValue<std::int32_t>("game", "a", 0), 2);
}

TEST_F(PersistenceTest, MissingFilesAssertAndLeaveDefaults) {
    zr_Persistence store;
    // Capturing starts after the store is built, so the text checked here comes from loadGroup
    // alone and not from the constructor.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(store.loadGroup("nothing"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ZR_PERSISTENCE] Assertion 'false' at "), std::string::npos) << out;
    EXPECT_NE(out.find(" failed: Could not load\n"), std::string::npos) << out;
    // A failed load leaves nothing behind, so loadValue still works and gives its default.
    EXPECT_EQ(store.loadValue<double>("nothing", "x", 2.5), 2.5);
    EXPECT_FALSE(store.hasValue("nothing", "x"));
}

// Of two elements with the same name the first one counts, so fps is 30. Strings keep their
// surrounding blanks while number reads skip them, CDATA and entities arrive decoded, and an
// element that holds only other elements has no text of its own.
TEST_F(PersistenceTest, DuplicateKeysEmptyChildrenAndWhiteSpace) {
    data.write("zr_persistence/g.xml",
               settings("<fps>30</fps><fps>60</fps><empty/><padded> 60 </padded><!-- note -->"
                        "<cdata><![CDATA[a<b]]></cdata><ent>&lt;x&gt;</ent><nested a=\"1\"><x>9</x></nested>"));
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("g"));
    EXPECT_EQ(store.getString("g", "fps"), "30");
    EXPECT_TRUE(store.hasValue("g", "empty"));
    // The default is for absent keys only. An element without text is present and converts to 0,
    // so the 7 is not used.
    EXPECT_EQ(store.loadValue<std::int32_t>("g", "empty", 7), 0); // present: no default
    EXPECT_EQ(store.getInt("g", "padded"), 60);
    EXPECT_EQ(store.getString("g", "padded"), " 60 ");
    EXPECT_EQ(store.getString("g", "cdata"), "a<b");
    EXPECT_EQ(store.getString("g", "ent"), "<x>");
    EXPECT_EQ(store.getString("g", "nested"), "");
}

// Numbers are read from the start of the text up to the first character that does not fit: "12ab"
// gives 12 and "abc" gives 0. Too large an integer stops at the type's limit, but "-1" read as
// unsigned wraps around to 4294967295.
TEST_F(PersistenceTest, TypedReads) {
    data.write("zr_persistence/t.xml",
               settings("<t1>1</t1><t2>2</t2><tm>-1</tm><tpad> 1 </tpad><f0>0</f0><fword>true</fword>"
                        "<fyes>yes</fyes><fempty></fempty><digits>12ab</digits><big>99999999999</big>"
                        "<exp>1.5e2</exp><none>abc</none>"));
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("t"));
    // A bool is true when its text reads as a non-zero integer, so 2 and -1 count as true. The
    // word "true" is no number, reads as 0 and is therefore false. The default passed to loadValue
    // is the opposite of the expected result, so a read that wrongly fell back to it would fail.
    for (const char* key : {"t1", "t2", "tm", "tpad"}) {
        EXPECT_TRUE(store.getBool("t", key)) << key;
        EXPECT_TRUE(store.loadValue("t", key, false)) << key;
    }
    for (const char* key : {"f0", "fword", "fyes", "fempty"}) {
        EXPECT_FALSE(store.getBool("t", key)) << key;
        EXPECT_FALSE(store.loadValue("t", key, true)) << key;
    }
    EXPECT_EQ(store.getInt("t", "digits"), 12);
    EXPECT_EQ(store.getInt("t", "none"), 0);
    EXPECT_EQ(store.getInt("t", "big"), 2147483647);
    EXPECT_EQ(store.getUint("t", "tm"), 4294967295u);
    EXPECT_EQ(store.loadValue<std::uint32_t>("t", "tm", 0), 4294967295u);
    EXPECT_DOUBLE_EQ(store.getDouble("t", "exp"), 150.0);
    EXPECT_DOUBLE_EQ(store.loadValue("t", "exp", 0.0), 150.0);
}

// Two-byte UTF-8 characters.
std::string accents(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\xC3\xA9";
    }
    return text;
}

// Players edit the settings files: a number outside the range its reader names
// gives the nearer end, and one line names the group, the key and the value.
TEST_F(PersistenceTest, RangedReadsHoldTheValueWithinTheRangeAndSaySo) {
    data.write("zr_persistence/r.xml",
               settings(std::string("<in>5</in><low>-3</low><high>99999999999</high><word>x</word><exp>1e400</exp>"
                                    "<tiny>1e-400</tiny><neg>-1</neg><huge>") +
                        std::string(10'000'000, '9') + "</huge><wide>12" + accents(40) + "</wide>"));
    data.write("zr_persistence/none.xml", settings("<fps>0</fps>"));
    data.write("zr_persistence/fast.xml", settings("<fps>500</fps>"));
    data.write("zr_persistence/slow.xml", settings("<fps> 45 </fps>"));
    zr_Persistence store;
    for (const char* group : {"r", "none", "fast", "slow"}) {
        ASSERT_TRUE(store.loadGroup(group));
    }
    // Builds the exact line expected on stderr, final newline included. The text is the raw
    // element content, blanks and all, and used is the value after limiting.
    const auto line = [](const char* key, const char* text, const char* used, const char* group = "r") {
        return std::string("Settings group \"") + group + "\": \"" + key + "\" is \"" + text + "\", using " + used +
               "\n";
    };
    // Each read returns double so that signed, unsigned and real reads fit one table; a double
    // holds all 32-bit integers exactly. An empty said means that the read must print nothing.
    struct Case {
        const char* what;
        std::function<double()> read;
        double expected;
        std::string said;
    };
    // The range is applied after conversion: "x" reads as 0 and is raised to 1, and "-1" as
    // unsigned wraps to 4294967295 and is lowered to 7. The echo holds at most 80 bytes including
    // the three dots, which leaves 77 for text. For "wide", 12 and 37 accents take 2 + 74 = 76
    // bytes; one more accent would end at 78, so the cut falls before it. zr_loadFps differs from
    // the plain range in one point: a rate of 0 gives the upper end, 60, and not the nearer end,
    // 1.
    const Case cases[] = {
        {"within", [&] { return store.loadValue<std::int32_t>("r", "in", 4, 1, 10); }, 5, ""},
        {"absent: the default", [&] { return store.loadValue<std::int32_t>("r", "none", 4, 1, 10); }, 4, ""},
        {"below", [&] { return store.loadValue<std::int32_t>("r", "low", 4, 1, 10); }, 1, line("low", "-3", "1")},
        {"beyond the type", [&] { return store.loadValue<std::int32_t>("r", "high", 4, 1, 10); }, 10,
         line("high", "99999999999", "10")},
        {"no number reads 0", [&] { return store.loadValue<std::int32_t>("r", "word", 4, 1, 10); }, 1,
         line("word", "x", "1")},
        {"real overflow", [&] { return store.loadValue<double>("r", "exp", 1.0, 0.5, 2.0); }, 2.0,
         line("exp", "1e400", "2")},
        {"real underflow", [&] { return store.loadValue<double>("r", "tiny", 1.0, 0.5, 2.0); }, 0.5,
         line("tiny", "1e-400", "0.5")},
        {"a huge value is echoed cut to 80 characters",
         [&] { return store.loadValue<std::int32_t>("r", "huge", 4, 1, 10); }, 10,
         line("huge", (std::string(77, '9') + "...").c_str(), "10")},
        {"never within a character", [&] { return store.loadValue<std::int32_t>("r", "wide", 4, 20, 30); }, 20,
         line("wide", ("12" + accents(37) + "...").c_str(), "20")},
        {"unsigned minus one", [&] { return store.loadValue<std::uint32_t>("r", "neg", 1, 0, 7); }, 7,
         line("neg", "-1", "7")},
        {"no rate: 60", [&] { return zr_loadFps(store, "none", 1, 60); }, 60, line("fps", "0", "60", "none")},
        {"rate above", [&] { return zr_loadFps(store, "fast", 1, 60); }, 60, line("fps", "500", "60", "fast")},
        {"rate within", [&] { return zr_loadFps(store, "slow", 1, 60); }, 45, ""},
        {"rate below", [&] { return zr_loadFps(store, "slow", 50, 60); }, 50, line("fps", " 45 ", "50", "slow")},
    };
    for (const Case& c : cases) {
        // Captured anew around each read, so a line can only belong to the case that printed it.
        testing::internal::CaptureStderr();
        const double read = c.read();
        EXPECT_EQ(read, c.expected) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
    }
}

// The second loadGroup returns true without looking at the changed file, so the value stays 1.
// Only freeGroup followed by another load brings in the 2.
TEST_F(PersistenceTest, LoadedGroupIsNotReread) {
    data.write("zr_persistence/g.xml", settings("<a>1</a>"));
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("g"));
    data.write("zr_persistence/g.xml", settings("<a>2</a>"));
    EXPECT_TRUE(store.loadGroup("g"));
    EXPECT_EQ(store.getInt("g", "a"), 1);
    store.freeGroup("g");
    EXPECT_FALSE(store.hasValue("g", "a"));
    ASSERT_TRUE(store.loadGroup("g"));
    EXPECT_EQ(store.getInt("g", "a"), 2);
}

TEST_F(PersistenceTest, UncheckedReadCreatesTheGroupAndFreeingNothingIsSilent) {
    data.write("zr_persistence/g.xml", settings("<a>1</a>"));
    zr_Persistence store;
    // The group has not been loaded yet, so this read creates both the group and the key "a" with
    // no text. The later loadGroup takes the group as already loaded and succeeds without opening
    // the file, which is why "a" never becomes "1".
    EXPECT_FALSE(store.getBool("g", "a"));
    EXPECT_TRUE(store.hasValue("g", "a")); // created empty, not read from the file
    EXPECT_TRUE(store.loadGroup("g"));
    EXPECT_EQ(store.getString("g", "a"), "");

    testing::internal::CaptureStdout();
    store.freeGroup("never_loaded");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Loading succeeds but stores no group, so the usual rule that a loaded group is not read again
// does not apply, and the second load sees the new content.
TEST_F(PersistenceTest, RootWithoutChildrenCreatesNoGroup) {
    data.write("zr_persistence/g.xml", settings(""));
    zr_Persistence store;
    EXPECT_TRUE(store.loadGroup("g"));
    EXPECT_FALSE(store.hasValue("g", "a"));
    data.write("zr_persistence/g.xml", settings("<a>5</a>"));
    EXPECT_TRUE(store.loadGroup("g")); // read again: nothing was kept
    EXPECT_EQ(store.getInt("g", "a"), 5);
}

// The group comes from the windows folder but is written to the shared path, leaving the platform
// file as the one a new store would find first. Elements come out sorted by key, so b, a in the
// source becomes a, b.
TEST_F(PersistenceTest, PersistGroupWritesTheSharedFile) {
    data.write("zr_persistence/windows/g.xml", settings("<b>2</b><a>1</a>"));
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("g"));
    EXPECT_TRUE(store.persistGroup("g"));
    std::ifstream file(data.path() / "zr_persistence/g.xml");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "<?xml version=\"1.0\"?>\n<Persistence>\n\t<a>1</a>\n\t<b>2</b>\n</Persistence>\n");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(store.persistGroup("other"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("failed: Could not persist group other\n"),
              std::string::npos);
}

// Returns the content in one string. A file that cannot be opened gives no text instead of an
// exception, so the caller's comparison reports it.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keys that cannot be XML element names are skipped and the remaining ones are still written. The
// result is false although a file was produced, so false does not mean that the disk is unchanged.
TEST_F(PersistenceTest, PersistGroupLeavesOutKeysThatAreNoElementNames) {
    data.write("zr_persistence/g.xml", settings("<a>1</a>"));
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("g"));
    for (const char* bad : {"two words", "1st", "", "a<b", "-x", "x/y"}) {
        store.getString("g", bad); // an unchecked read creates the key
    }
    store.getString("g", "_ok.2-b");
    EXPECT_FALSE(store.persistGroup("g")) << "not every key was written";
    // "_" has a lower character code than "a", so _ok.2-b comes first. A key without text is
    // written as an opening and a closing tag.
    EXPECT_EQ(fileText(data.path() / "zr_persistence/g.xml"),
              "<?xml version=\"1.0\"?>\n<Persistence>\n\t<_ok.2-b></_ok.2-b>\n\t<a>1</a>\n</Persistence>\n");
    EXPECT_FALSE(std::filesystem::exists(data.path() / "zr_persistence/g.xml.tmp"));
}

TEST_F(PersistenceTest, PersistGroupThatCannotReplaceTheFileKeepsItAndSaysSo) {
    data.write("zr_persistence/windows/g.xml", settings("<a>1</a>"));
    // A folder with content now occupies the target path, and a file cannot replace it. The group
    // is loaded from the windows folder, so the load itself is not disturbed.
    std::filesystem::create_directories(data.path() / "zr_persistence/g.xml/in-the-way");
    zr_Persistence store;
    ASSERT_TRUE(store.loadGroup("g"));
    EXPECT_FALSE(store.persistGroup("g"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "zr_persistence/g.xml/in-the-way"));
    // The temporary file must be gone after a failure too, and not just after a successful
    // replacement.
    EXPECT_FALSE(std::filesystem::exists(data.path() / "zr_persistence/g.xml.tmp"));
}

TEST_F(PersistenceTest, ConstructorReadsItsOwnGroupAndFreesIt) {
    data.write("zr_persistence/zr_persistence.xml", settings("<path>elsewhere</path>"));
    // The file has to be in place before this line, because the constructor is what reads it.
    // Afterwards the group is no longer held, so its keys look absent to callers.
    zr_Persistence store;
    EXPECT_EQ(store.platform, "windows");
    EXPECT_FALSE(store.hasValue("zr_persistence", "path"));
}

} // namespace
