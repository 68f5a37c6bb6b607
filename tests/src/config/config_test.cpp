/*
 * Checks which settings Config takes from the data folder's config.xml, what it writes to the
 * per-user folder, and what becomes of that file when a save fails. The tests plant a file, load a
 * Config, and compare its fields or the file left behind. Since a Config also writes when it is
 * destroyed, the scope of each object decides when the per-user copy appears.
 */
#include "config/config.h"

#include "../progression/progression_fixture.h"

namespace {

using ConfigTest = ProgressionTest;

// Both arguments are raw attribute text, quotes included, pasted into the element as it stands.
std::string configText(const std::string& general, const std::string& sound) {
    return "<?xml version=\"1.0\"?><QuenvikConfig><General " + general + "/><Sound " + sound + "/></QuenvikConfig>";
}

TEST_F(ConfigTest, ReadsTheDataFolderFileOrKeepsDefaults) {
    // The cut-off row names input method 3 yet expects 4, so nothing is kept from a document that
    // fails to parse. The last row pins number parsing: "2x" gives 2, "loud" gives 0 and not the
    // default 100, 7 counts as true and "yes" as false.
    const struct {
        const char* file; // null: no file
        bool bgmMuted, sfxMuted, vibration;
        int volume, input;
    } cases[] = {
        {nullptr, false, false, true, 100, 4},
        {"", false, false, true, 100, 4},
        {"<QuenvikConfig><General input_method=\"3\"", false, false, true, 100, 4}, // cut off
        {"<Other><Sound bgm_volume=\"50\"/></Other>", false, false, true, 100, 4},
        {"<QuenvikConfig><Sound bgm_volume=\"50\"/></QuenvikConfig>", false, false, true, 50, 4},
        // a Sound attribute standing in General is ignored, and the other way round
        {"<QuenvikConfig><General bgm_volume=\"50\"/><Sound input_method=\"2\"/></QuenvikConfig>", false, false, true,
         100, 4},
        {"<QuenvikConfig><General input_method=\"2x\" vibration_enabled=\"0\"/>"
         "<Sound sfx_muted=\"7\" bgm_muted=\"yes\" bgm_volume=\"loud\"/></QuenvikConfig>",
         false, true, false, 0, 2},
    };
    for (const auto& c : cases) {
        if (c.file) {
            data.write("xml/persistence/config.xml", c.file);
        } else {
            // A missing file is no error for remove, so this row holds whether or not one was
            // there.
            std::filesystem::remove(data.path() / "xml/persistence/config.xml");
        }
        Config config;
        config.load();
        const std::string label = c.file ? c.file : "no file";
        EXPECT_EQ(config.bgm_muted, c.bgmMuted) << label;
        EXPECT_EQ(config.sfx_muted, c.sfxMuted) << label;
        EXPECT_EQ(config.vibration_enabled, c.vibration) << label;
        EXPECT_EQ(config.bgm_volume, c.volume) << label;
        EXPECT_EQ(config.inputMethod(), c.input) << label;
    }
}

TEST_F(ConfigTest, WritesThePerUserCopyAtDestructionAndNeverReadsIt) {
    data.write("xml/persistence/config.xml",
               configText("input_method=\"3\" vibration_enabled=\"2\"", "sfx_muted=\"1\" bgm_muted=\"0\" bgm_volume=\"50\""));
    {
        // The inner scope ends the object's life, and so makes it write, before the file is read
        // below.
        Config config;
        config.load();
    }
    EXPECT_EQ(readFile(userFile("config.xml")),
              "<?xml version=\"1.0\" ?>\n<QuenvikConfig>\n"
              "    <General input_method=\"3\" vibration_enabled=\"1\" />\n"
              "    <Sound sfx_muted=\"1\" bgm_muted=\"0\" bgm_volume=\"50\" />\n"
              "</QuenvikConfig>\n");

    writeUser("config.xml", configText("input_method=\"1\"", "bgm_volume=\"7\""));
    Config again;
    again.load();
    EXPECT_EQ(again.inputMethod(), 3);
    EXPECT_EQ(again.bgm_volume, 50);
}

TEST_F(ConfigTest, AFailedSaveKeepsTheOldFile) {
    writeUser("config.xml", "old");
    // Declared before config, so it is still in place when config's destructor runs.
    BlockedFolder blocked(userFile(""), {"config.xml"});
    Config config;
    config.load();
    config.save();
    EXPECT_EQ(readFile(userFile("config.xml")), "old");
}

} // namespace
