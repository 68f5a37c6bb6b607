/*
 * Checks how achievements complete, reveal one another and survive in the user's XML file, and how
 * the egg list reads and writes a similar one. notify() passes a bit mask to the achievements, and
 * a success marks that one completed and reveals one still open. save() writes the flags and
 * load() puts them back by name into a list that must already hold its achievements. The kill
 * achievement reads a counter owned by the test, so changing that variable between calls changes
 * the outcome.
 */
#include "progression/achievement_kill100_quenviks.h"
#include "progression/achievement_list.h"
#include "progression/achievement_save_only_wheelies.h"
#include "progression/achievement_touch_water.h"
#include "progression/egg_list.h"

#include "progression_fixture.h"

namespace {

using AchievementListTest = ProgressionTest;

TEST_F(AchievementListTest, AnEmptyListDoesNothingAndSavesItsRoot) {
    writeUser("achievements.xml", "<QuenvikAchievements><Achievement name=\"Extinction\" completed=\"1\"/>"
                                  "</QuenvikAchievements>");
    // Building a list does not read the file, so the stored Extinction entry is unknown to it and
    // the save replaces it with a bare root. With no achievements, percentComplete() gives 0
    // rather than dividing by the size.
    AchievementList list;
    EXPECT_EQ(list.size(), 0);
    list.notify(1);
    list.notify(3);
    EXPECT_EQ(list.percentComplete(), 0);
    list.save();
    EXPECT_EQ(readFile(userFile("achievements.xml")),
              "<?xml version=\"1.0\" ?>\n<QuenvikAchievements />\n");
}

TEST_F(AchievementListTest, TheKillAchievementCompletesAtTheHundredAndFirstAndRevealsTheNext) {
    // Held by reference in the achievement, so it has to outlive the list's use of it. At exactly
    // 100 the check still fails.
    std::int32_t killed = 100;
    AchievementList list;
    list.achievements = {new AchievementSaveOnlyWheelies, new AchievementKill100Quenviks(killed),
                         new AchievementTouchWater};
    Achievement& kill = *list.achievements[1];
    Achievement& water = *list.achievements[2];
    list.achievements[0]->completed = true;
    list.notify(1);
    EXPECT_TRUE(kill.active);
    EXPECT_FALSE(water.visible);

    killed = 101;
    list.notify(2); // 2 meets the mask 3
    EXPECT_FALSE(kill.active);
    EXPECT_TRUE(kill.completed && kill.visible && kill.unlocked);
    EXPECT_TRUE(water.visible && water.unlocked);
    EXPECT_EQ(list.countCompleted(), 2);
    // Counted in hundredths of a percent and cut off, not rounded: 2 * 10000 / 3 = 6666.
    EXPECT_EQ(list.percentComplete(), 6666);

    // all completed: a further success reveals nothing
    std::int32_t many = -1; // read as a huge count
    // As unsigned 32 bits, -1 is 4294967295 and passes the limit. The other achievement is
    // completed already, so none is left to reveal and its flags stay false.
    AchievementList done;
    auto* other = new AchievementTouchWater;
    other->completed = true;
    done.achievements = {other, new AchievementKill100Quenviks(many)};
    done.notify(1);
    EXPECT_TRUE(done.achievements[1]->completed);
    EXPECT_FALSE(other->visible || other->unlocked);
}

TEST_F(AchievementListTest, FlagsRoundTripThroughTheFile) {
    std::int32_t killed = 0;
    {
        AchievementList list;
        list.achievements = {new AchievementKill100Quenviks(killed), new AchievementTouchWater,
                             new AchievementSaveOnlyWheelies};
        list.achievements[0]->completed = true;
        list.achievements[1]->unlocked = true;
        // The third achievement is saved with visible="1" although the test never sets it: it
        // starts out visible.
        list.save();
    }
    EXPECT_EQ(readFile(userFile("achievements.xml")),
              "<?xml version=\"1.0\" ?>\n<QuenvikAchievements>\n"
              "    <Achievement name=\"Extinction\" completed=\"1\" unlocked=\"0\" visible=\"0\" />\n"
              "    <Achievement name=\"Swim Swim Swim\" completed=\"0\" unlocked=\"1\" visible=\"0\" />\n"
              "    <Achievement name=\"Wheelie Lover\" completed=\"0\" unlocked=\"0\" visible=\"1\" />\n"
              "</QuenvikAchievements>\n");
    AchievementList list;
    list.achievements = {new AchievementKill100Quenviks(killed), new AchievementTouchWater,
                         new AchievementSaveOnlyWheelies};
    // The fresh list has to be filled before loading. A completed entry also turns its achievement
    // inactive, while one that is merely unlocked stays active.
    list.load();
    EXPECT_TRUE(list.achievements[0]->completed);
    EXPECT_FALSE(list.achievements[0]->active);
    EXPECT_TRUE(list.achievements[1]->unlocked);
    EXPECT_TRUE(list.achievements[1]->active);
    EXPECT_TRUE(list.achievements[2]->visible);
    // 500 would pass the limit of 100, so the failing check comes from the achievement being
    // inactive.
    killed = 500;
    EXPECT_FALSE(list.achievements[0]->check(3)); // no longer tested
}

TEST_F(AchievementListTest, ElementsWithoutANameFirstAreSkipped) {
    std::int32_t killed = 0;
    const struct {
        const char* element;
        bool completed;
    } cases[] = {
        {"<Achievement name=\"Extinction\" completed=\"1\"/>", true},
        {"<Achievement name=\"Extinction\" completed=\"0\"/>", false},
        {"<Achievement completed=\"1\" name=\"Extinction\"/>", false},
        {"<Achievement/>", false},
        {"<Achievement name=\"Other\" completed=\"1\"/>", false},
    };
    for (const auto& c : cases) {
        writeUser("achievements.xml", std::string("<QuenvikAchievements>") + c.element + "</QuenvikAchievements>");
        AchievementList list;
        list.achievements = {new AchievementKill100Quenviks(killed)};
        list.load();
        EXPECT_EQ(list.achievements[0]->completed, c.completed) << c.element;
        EXPECT_EQ(list.achievements[0]->active, !c.completed) << c.element;
    }
}

TEST_F(AchievementListTest, EggsAreAHundredAndRoundTrip) {
    // This trophy shares its name with egg 5 and is found. It must count among the trophies and
    // leave the egg untouched.
    data.write("xml/entities/trophies.xml", "<QuenvikTrophies><Trophy name=\"5\"/></QuenvikTrophies>");
    writeUser("trophies.xml", "<QuenvikTrophies><Trophy name=\"5\" found=\"1\"/></QuenvikTrophies>");
    data.write("xml/persistence/eggs.xml", "<QuenvikEggs><Egg name=\"1\" found=\"1\"/><Egg found=\"1\" name=\"2\"/>"
                                           "<Egg name=\"100\" found=\"3\"/><Egg name=\"101\" found=\"1\"/></QuenvikEggs>");
    {
        EggList eggs;
        ASSERT_EQ(eggs.size(), 100);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(eggs.eggs[i]->name, std::to_string(i + 1));
            EXPECT_EQ(eggs.eggs[i]->image, "/gfx/world/egg/0.png");
            EXPECT_EQ(eggs.eggs[i]->description, "");
        }
        // Egg 2 is skipped because its name is not the first attribute, and 101 lies beyond the
        // hundred. found="3" counts as found and is written back as 1.
        EXPECT_EQ(eggs.countFound(), 2); // eggs 1 and 100, not the found trophy
        EXPECT_EQ(eggs.trophies.countFound(), 1);
        eggs.eggs[49]->found = true;
        eggs.save();
    }
    const std::string text = readFile(userFile("eggs.xml"));
    // rfind with position 0 matches only at the very start, so this compares a prefix of the text.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?>\n<QuenvikEggs>\n    <Egg name=\"1\" found=\"1\" />\n"
                         "    <Egg name=\"2\" found=\"0\" />\n", 0), 0u) << text;
    EXPECT_NE(text.find("<Egg name=\"50\" found=\"1\" />"), std::string::npos);
    EXPECT_NE(text.find("<Egg name=\"100\" found=\"1\" />\n</QuenvikEggs>\n"), std::string::npos);
    // the saved file is not read back: eggs come from the data folder
    data.write("xml/persistence/eggs.xml", "<QuenvikEggs");
    // The user's file still marks eggs 1, 50 and 100, yet none is found. The broken data file
    // leaves the list unmarked.
    EggList again;
    EXPECT_EQ(again.countFound(), 0);
}

} // namespace
