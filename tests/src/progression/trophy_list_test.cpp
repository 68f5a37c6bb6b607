/*
 * Builds a TrophyList from the shared definitions in xml/entities/trophies.xml and from the
 * per-user trophies.xml, and checks its lookups, counts and saved output. The tests write their
 * files first and construct the list afterwards, because construction is what reads them. Found
 * flags are matched to definitions by name, and save() writes the per-user file that the next list
 * reads back.
 */
#include "progression/trophy_list.h"

#include "progression_fixture.h"

namespace {

using TrophyListTest = ProgressionTest;

// Writes seven elements of which four become trophies: "Late" does not start with its name, one
// Trophy has no attributes and one element is no Trophy. The tests rely on the resulting indices:
// 0 Gold, 1 Silver, 2 the second Gold, 3 Bronze.
void defineTrophies(const zr_test::TempWorkingDir& data) {
    data.write("xml/entities/trophies.xml",
               "<?xml version=\"1.0\"?>\n<QuenvikTrophies>\n"
               "\t<Trophy name=\"Gold\" image=\"gold.png\" description=\"Shiny  one\"/>\n"
               "\t<Trophy name=\"Silver\" description=\"Grey\" image=\"silver.png\"/>\n"
               "\t<Trophy description=\"skipped\" name=\"Late\"/>\n"
               "\t<Trophy/>\n"
               "\t<Other name=\"Not a trophy\"/>\n"
               "\t<Trophy name=\"Gold\" description=\"second gold\"/>\n"
               "\t<Trophy name=\"Bronze\"/>\n"
               "</QuenvikTrophies>\n");
}

TEST_F(TrophyListTest, ReadsDefinitionsByTheirFirstAttribute) {
    defineTrophies(data);
    TrophyList list;
    ASSERT_EQ(list.size(), 4);
    // Silver has its later attributes swapped and still reads the same, so only the place of the
    // name matters. Missing descriptions and images get fallback texts, and the double space in
    // "Shiny  one" must survive.
    const struct {
        const char* name;
        const char* description;
        const char* image;
    } expected[] = {{"Gold", "Shiny  one", "gold.png"},
                    {"Silver", "Grey", "silver.png"},
                    {"Gold", "second gold", "trophy.png"},
                    {"Bronze", "No Description Available", "trophy.png"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.trophies[i]->name, expected[i].name);
        EXPECT_EQ(list.trophies[i]->description, expected[i].description);
        EXPECT_EQ(list.trophies[i]->image, expected[i].image);
    }
    // Compares pointers, since two trophies share this name and the first defined must win.
    EXPECT_EQ(list.find("Gold"), list.trophies[0]);
    EXPECT_EQ(list.find("Late"), nullptr);
}

TEST_F(TrophyListTest, FoundFlagsFromThePerUserFile) {
    defineTrophies(data);
    // The flag acts as a number: 1 and 2 both mean found, while words such as "true" and "yes" do
    // not. A repeated attribute leaves the trophy unfound although its first value is 1.
    const struct {
        const char* element;
        bool goldFound;
    } cases[] = {
        {"<Trophy name=\"Gold\" found=\"1\"/>", true},
        {"<Trophy name=\"Gold\" found=\"2\"/>", true},
        {"<Trophy name=\"Gold\" found=\"true\"/>", false},
        {"<Trophy name=\"Gold\" found=\"yes\"/>", false},
        {"<Trophy found=\"1\" name=\"Gold\"/>", false}, // name must come first
        {"<Trophy name=\"Gold\" found=\"1\" found=\"0\"/>", false},
        {"<Trophy name=\"Nobody\" found=\"1\"/>", false},
    };
    for (const auto& c : cases) {
        writeUser("trophies.xml", std::string("<QuenvikTrophies>") + c.element + "</QuenvikTrophies>");
        // A new list for each element, so that no flag carries over from the case before.
        TrophyList list;
        EXPECT_EQ(list.trophies[0]->found, c.goldFound) << c.element;
        EXPECT_FALSE(list.trophies[2]->found) << c.element; // the second "Gold" is never reached
    }
}

TEST_F(TrophyListTest, SaveWritesEveryDefinedTrophyAndReadsBack) {
    defineTrophies(data);
    writeUser("trophies.xml", "<QuenvikTrophies><Trophy name=\"Silver\" found=\"1\"/>"
                              "<Trophy name=\"Gone\" found=\"1\"/></QuenvikTrophies>");
    {
        TrophyList list;
        // Bronze is marked in memory and Silver came from the file, which makes two. "Gone" has no
        // definition and does not count.
        list.trophies[3]->found = true;
        EXPECT_EQ(list.countFound(), 2);
        list.save();
    }
    // The output follows the definitions: "Gone" is dropped, both Golds appear in their places,
    // and unfound trophies are written with 0.
    EXPECT_EQ(readFile(userFile("trophies.xml")),
              "<?xml version=\"1.0\" ?>\n<QuenvikTrophies>\n"
              "    <Trophy name=\"Gold\" found=\"0\" />\n"
              "    <Trophy name=\"Silver\" found=\"1\" />\n"
              "    <Trophy name=\"Gold\" found=\"0\" />\n"
              "    <Trophy name=\"Bronze\" found=\"1\" />\n"
              "</QuenvikTrophies>\n");
    TrophyList back;
    EXPECT_TRUE(back.trophies[1]->found && back.trophies[3]->found);
    EXPECT_FALSE(back.trophies[0]->found);
}

TEST_F(TrophyListTest, PercentFound) {
    const struct {
        // The percentage is in hundredths and truncated: 2 of 3 gives 20000 / 3 = 6666, not 6667.
        // With nothing defined the result must be 0 rather than a division by zero.
        int defined, found, percent;
    } cases[] = {{3, 1, 3333}, {3, 2, 6666}, {3, 3, 10000}, {0, 0, 0}, {4, 0, 0}};
    for (const auto& c : cases) {
        std::string definitions = "<QuenvikTrophies>";
        for (int i = 0; i < c.defined; ++i) {
            definitions += "<Trophy name=\"t" + std::to_string(i) + "\"/>";
        }
        data.write("xml/entities/trophies.xml", definitions + "</QuenvikTrophies>");
        TrophyList list;
        for (int i = 0; i < c.found; ++i) {
            list.trophies[i]->found = true;
        }
        EXPECT_EQ(list.percentFound(), c.percent) << c.found << " of " << c.defined;
    }
}

TEST_F(TrophyListTest, BadDefinitionsGiveNoTrophies) {
    writeUser("trophies.xml", "<QuenvikTrophies><Trophy name=\"Gold\" found=\"1\"/></QuenvikTrophies>");
    // The null entry has to come first: it stands for no definitions file, and the later entries
    // write one that stays. The others are empty, cut off, or under the wrong root element.
    const char* files[] = {nullptr, "", "<QuenvikTrophies><Trophy name=\"Gold\">", "<Other><Trophy name=\"Gold\"/></Other>"};
    for (const char* file : files) {
        if (file) {
            data.write("xml/entities/trophies.xml", file);
        }
        TrophyList list;
        EXPECT_EQ(list.size(), 0) << (file ? file : "no file");
        EXPECT_EQ(list.percentFound(), 0);
    }
}

} // namespace
