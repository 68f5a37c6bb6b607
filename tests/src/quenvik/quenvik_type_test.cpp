/*
 * Writes small XML files into a temporary working folder, reads each back as a creature kind and
 * compares the result field by field with an expected one. The expected kind starts from the
 * reader's defaults and is changed only where the file says so, which also catches fields that
 * should have stayed alone. Further tests cover files that cannot be read and the loader that
 * fills a map with the shipped kinds. The last test leaves the temporary folder and loads the
 * kinds of the real data folder.
 */
#include "quenvik/quenvik_type.h"
#include "quenvik/quenvik_types.h"

#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Compares field by field, so that a failure names the field. A field added to the kind has to be
// added here too, or the tests will not notice when it is read wrongly.
void expectSameKind(const QuenvikType& a, const QuenvikType& b, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.move_speed, b.move_speed);
    EXPECT_EQ(a.jump_height, b.jump_height);
    EXPECT_EQ(a.fall_speed, b.fall_speed);
    EXPECT_EQ(a.auto_jump, b.auto_jump);
    EXPECT_EQ(a.walks_trough_wall, b.walks_trough_wall);
    EXPECT_EQ(a.resistant_to_spikes, b.resistant_to_spikes);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.collisionWidth, b.collisionWidth);
    EXPECT_EQ(a.collisionHeight, b.collisionHeight);
    EXPECT_EQ(a.points, b.points);
    for (std::size_t i = 0; i < a.animations.size(); ++i) {
        const QuenvikAnimation& x = a.animations[i];
        const QuenvikAnimation& y = b.animations[i];
        EXPECT_EQ(x.frames, y.frames) << "entry " << i;
        EXPECT_EQ(x.x_offset, y.x_offset) << "entry " << i;
        EXPECT_EQ(x.y_offset, y.y_offset) << "entry " << i;
        EXPECT_EQ(x.width, y.width) << "entry " << i;
        EXPECT_EQ(x.height, y.height) << "entry " << i;
    }
    EXPECT_EQ(a.jump1Sound, b.jump1Sound);
    EXPECT_EQ(a.jump2Sound, b.jump2Sound);
    EXPECT_EQ(a.jump4Sound, b.jump4Sound);
    EXPECT_EQ(a.dieSound, b.dieSound);
    EXPECT_EQ(a.barkSound, b.barkSound);
    EXPECT_EQ(a.goalSound, b.goalSound);
    EXPECT_EQ(a.water_collision, b.water_collision);
    // Equality of the offset is tested as the negation of its != operator, here and in the tests
    // below.
    EXPECT_FALSE(a.collisionOffset != b.collisionOffset);
    EXPECT_EQ(a.unlimited_breath, b.unlimited_breath);
    EXPECT_EQ(a.pendingJumpSounds, b.pendingJumpSounds);
}

class QuenvikTypeTest : public ::testing::Test {
protected:
    // Writes xml/quenviks/<file> and reads it as a kind.
    QuenvikType load(const std::string& file, const std::string& content) {
        // The file goes below xml/, but the constructor gets the path without that folder, because
        // the reader adds it.
        data.write("xml/quenviks/" + file, content);
        return QuenvikType("quenviks/" + file);
    }

    // The reader uses relative paths, so files written here are found only while this folder is
    // the working folder.
    zr_test::TempWorkingDir data;
};

// What a kind file starts from: the default values with the reader's own box,
// 32 by 64 from the feet down.
QuenvikType readerDefaults() {
    // A kind built without a file has a box of 64 by 112 at (-32, -112). Reading a file replaces
    // that box even if the file does not mention one.
    QuenvikType kind;
    kind.collisionWidth = 32;
    kind.collisionHeight = 64;
    kind.collisionOffset = Vector2d(0, 0);
    return kind;
}

TEST_F(QuenvikTypeTest, DefaultKind) {
    const QuenvikType kind;
    EXPECT_EQ(kind.name, "quenvik");
    EXPECT_EQ(kind.move_speed, 1.0);
    EXPECT_EQ(kind.jump_height, 30.0);
    EXPECT_EQ(kind.fall_speed, 2.0);
    EXPECT_EQ(kind.size, 0.3f);
    // A kind without a file stands in the plain kind's box above its feet.
    EXPECT_EQ(kind.collisionWidth, 64);
    EXPECT_EQ(kind.collisionHeight, 112);
    // With a width of 64 and a height of 112 this spans x from -32 to 32 and y from -112 to 0, so
    // the feet are at the middle of the lower edge.
    EXPECT_FALSE(kind.collisionOffset != Vector2d(-32, -112));
    EXPECT_EQ(kind.points, 10);
    EXPECT_EQ(kind.water_collision, 2);
    EXPECT_FALSE(kind.auto_jump || kind.walks_trough_wall || kind.resistant_to_spikes || kind.unlimited_breath);
    const int sounds[] = {kind.jump1Sound, kind.jump2Sound, kind.jump4Sound,
                          kind.dieSound,   kind.barkSound,  kind.goalSound};
    const int expectedSounds[] = {1, 2, 3, 5, 51, 4};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(sounds[i], expectedSounds[i]) << i;
    }
    // One row per animation entry: frames, x offset, y offset, width, height. Entries from 6 on
    // are empty by default.
    const int table[11][5] = {
        {1, 0, 0, 32, 64},     {2, 0, 0, 32, 64}, {1, 32, 0, 32, 64}, {3, 320, 448, 64, 64},
        {2, 0, 0, 32, 64},     {2, 0, 0, 32, 64}, {0, 0, 0, 0, 0},     {0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},       {0, 0, 0, 0, 0},   {0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 11; ++i) {
        const QuenvikAnimation& a = kind.animations[i];
        EXPECT_EQ(a.frames, table[i][0]) << i;
        EXPECT_EQ(a.x_offset, table[i][1]) << i;
        EXPECT_EQ(a.y_offset, table[i][2]) << i;
        EXPECT_EQ(a.width, table[i][3]) << i;
        EXPECT_EQ(a.height, table[i][4]) << i;
    }

    // A file that gives only a name keeps the other defaults, apart from the box set by the
    // reader.
    expectSameKind(load("named.xml", "<Quenvik name=\"named\"/>"), [] {
        QuenvikType named = readerDefaults();
        named.name = "named";
        return named;
    }(), "a root with only a name");
}

TEST_F(QuenvikTypeTest, ReadsEveryAttribute) {
    // The file sets the attributes to values that differ from the defaults, so a value that was
    // not read shows up. The unknown colour, speed and similar names must leave no trace.
    const QuenvikType kind = load("full.xml", R"(<?xml version="1.0"?>
<!-- comments and unknown names are ignored -->
<Quenvik name="fat" colour="red">
  <Attributes move_speed="1.5" jump_height="42.25" fall_speed="-3e1" points="25" water_collision="7"
              unlimited_breath="1" auto_jump="2" walks_trough_wall="-1" resistant_to_spikes="1" size="0.45"
              speed="99"/>
  <Sounds die="11" bark="12" jump1="13" jump2="14" jump4="15" goal="16"/>
  <CollisionBox width="40" height="50" xoffset="-3" yoffset="9"/>
  <Animations>
    <Stand frames="1" x_offset="2" y_offset="3" width="4" height="5"/>
    <Walk frames="6" x_offset="7" y_offset="8" width="9" height="10"/>
    <Run frames="11"/>
    <Jump frames="12"/>
    <Die frames="13"/>
    <Fall frames="14"/>
    <Swim frames="15"/>
  </Animations>
</Quenvik>)");

    // Starting from the plain defaults is fine here, because the file gives the whole box itself.
    QuenvikType expected;
    expected.name = "fat";
    expected.move_speed = 1.5;
    expected.jump_height = 42.25;
    expected.fall_speed = -30.0;
    expected.points = 25;
    expected.water_collision = 7;
    // The file holds 1, 2, -1 and 1 for these, so a number other than 0 counts as true, whatever
    // its sign.
    expected.unlimited_breath = expected.auto_jump = expected.walks_trough_wall = expected.resistant_to_spikes = true;
    expected.size = 0.45f;
    expected.dieSound = 11;
    expected.barkSound = 12;
    expected.jump1Sound = 13;
    expected.jump2Sound = 14;
    expected.jump4Sound = 15;
    expected.goalSound = 16;
    expected.collisionWidth = 40;
    expected.collisionHeight = 50;
    // The offsets count from the reader's (0, 0) and not from the (-32, -112) of a kind without a
    // file.
    expected.collisionOffset = Vector2d(-3, 9);
    // The element name picks the entry: Stand is 2, Walk 3, Run 4, Jump 5, Die 6, Fall 7 and Swim
    // 8. An element with only a frame count leaves the entry's other numbers at their defaults.
    expected.animations[2] = {1, 2, 3, 4, 5};
    expected.animations[3] = {6, 7, 8, 9, 10};
    expected.animations[4].frames = 11;
    expected.animations[5].frames = 12;
    expected.animations[6].frames = 13;
    expected.animations[7].frames = 14;
    expected.animations[8].frames = 15;
    expectSameKind(kind, expected, "full kind file");
}

TEST_F(QuenvikTypeTest, MalformedNumbers) {
    // Unreadable text is not treated alike everywhere. The speeds, the jump height and the points
    // keep their value, while water_collision, sounds, box sizes and frame sizes become 0. A
    // leading number is used up to the first character that does not fit, so "12abc" gives 12 and
    // "3.9" gives 3 for a whole number. A whole number that is too large stops at 2147483647.
    const struct {
        const char* attributes; // of an "Attributes" element, or a whole element when it starts with '<'
        void (*change)(QuenvikType&);
        // A row without a key also checks that nothing is printed, so a malformed number that is
        // simply skipped stays silent.
        const char* outOfRange = nullptr; // the key named on standard error, if any
    } cases[] = {
        {R"(move_speed="fast")", [](QuenvikType&) {}},                       // keeps 1.0
        {R"(jump_height="")", [](QuenvikType&) {}},                          // keeps 30.0
        {R"(fall_speed=" 2.5x")", [](QuenvikType& k) { k.fall_speed = 2.5; }},
        {R"(points="12abc")", [](QuenvikType& k) { k.points = 12; }},
        {R"(points="abc")", [](QuenvikType&) {}},                            // keeps 10
        {R"(points="99999999999")", [](QuenvikType& k) { k.points = 2147483647; }},
        // Not finite: no number, like a word.
        {R"(move_speed="nan" jump_height="inf" fall_speed="-inf")", [](QuenvikType&) {}},
        // Reals beyond what a creature lives with keep the value before them.
        {R"(move_speed="1e308")", [](QuenvikType&) {}, "move_speed"},
        {R"(move_speed="1e999")", [](QuenvikType&) {}, "move_speed"},
        {R"(move_speed="-100.5")", [](QuenvikType&) {}, "move_speed"},
        {R"(<Attributes move_speed="2"/><Attributes move_speed="1e9"/>)", [](QuenvikType& k) { k.move_speed = 2.0; }, "move_speed"},
        {R"(move_speed="-100" jump_height="1000")", [](QuenvikType& k) {
             // These values are still accepted, while -100.5 for move_speed and 1001 for
             // fall_speed are refused in the rows around.
             k.move_speed = -100.0;
             k.jump_height = 1000.0;
         }},
        {R"(jump_height="-1e300")", [](QuenvikType&) {}, "jump_height"},
        {R"(fall_speed="1001")", [](QuenvikType&) {}, "fall_speed"},
        // A body needs a radius above nothing: letters, nan and 0 read as 0.
        {R"(size="big")", [](QuenvikType&) {}, "size"},
        {R"(size="nan")", [](QuenvikType&) {}, "size"},
        {R"(size="0")", [](QuenvikType&) {}, "size"},
        {R"(size="-0.3")", [](QuenvikType&) {}, "size"},
        {R"(size="inf")", [](QuenvikType&) {}, "size"},
        {R"(size="1e300")", [](QuenvikType&) {}, "size"},
        {R"(size="0.01")", [](QuenvikType& k) { k.size = 0.01f; }},
        {R"(size="2")", [](QuenvikType& k) { k.size = 2.0f; }},
        {R"(water_collision="x1")", [](QuenvikType& k) { k.water_collision = 0; }},
        {R"(auto_jump="yes")", [](QuenvikType&) {}},                         // "yes" reads 0
        {R"(<Sounds die="7x" bark=""/>)", [](QuenvikType& k) { k.dieSound = 7; k.barkSound = 0; }},
        {R"(<CollisionBox width="3.9" height="-"/>)", [](QuenvikType& k) { k.collisionWidth = 3; k.collisionHeight = 0; }},
        {R"(<Animations><Walk frames="4.5" width="w"/></Animations>)",
         [](QuenvikType& k) { k.animations[3].frames = 4; k.animations[3].width = 0; }},
    };
    for (const auto& c : cases) {
        const std::string element =
            c.attributes[0] == '<' ? std::string(c.attributes) : "<Attributes " + std::string(c.attributes) + "/>";
        // Each row changes a fresh copy of the defaults, so the expected values of one row do not
        // reach the next.
        QuenvikType expected = readerDefaults();
        c.change(expected);
        // The complaint is printed while the file is read, so capturing has to begin before the
        // load. It ends before the comparisons.
        testing::internal::CaptureStderr();
        const QuenvikType kind = load("odd.xml", "<Quenvik>" + element + "</Quenvik>");
        const std::string said = testing::internal::GetCapturedStderr();
        expectSameKind(kind, expected, c.attributes);
        if (c.outOfRange) {
            // The complaint names the file with its xml/ folder and puts the key in quotes.
            EXPECT_NE(said.find("xml/quenviks/odd.xml: \"" + std::string(c.outOfRange) + "\" is "), std::string::npos)
                << c.attributes << ": " << said;
        } else {
            EXPECT_EQ(said, "") << c.attributes;
        }
    }
}

TEST_F(QuenvikTypeTest, ElementsOfTheDocumentTree) {
    // Elements are found by name wherever they stand, and a later element of the same name
    // continues from what an earlier one left. That is why the x offsets 4 and 6 give 10, while y
    // is simply replaced by -2.
    const struct {
        const char* what;
        const char* content;
        void (*change)(QuenvikType&);
    } cases[] = {
        {"empty elements change nothing", "<Quenvik><Attributes/><Animations/><Sounds></Sounds></Quenvik>",
         [](QuenvikType&) {}},
        {"x offsets add up, the last y offset wins",
         R"(<Quenvik><CollisionBox xoffset="4" yoffset="1"/><CollisionBox xoffset="6" yoffset="-2"/></Quenvik>)",
         [](QuenvikType& k) { k.collisionOffset = Vector2d(10, -2); }},
        {"swim fills entry 8 only", R"(<Quenvik><Animations><Swim frames="4"/></Animations></Quenvik>)",
         [](QuenvikType& k) { k.animations[8].frames = 4; }},
        {"another name fills entry 0",
         R"(<Quenvik><Animations><Sleep width="10"/>text<!-- c --></Animations></Quenvik>)",
         [](QuenvikType& k) { k.animations[0].width = 10; }},
        {"found anywhere in the tree",
         R"(<Root><Group><Attributes points="3"/></Group><Quenvik name="deep"/></Root>)",
         [](QuenvikType& k) {
             // The attributes sit in a group next to the kind element and not inside it, yet they
             // still apply.
             k.points = 3;
             k.name = "deep";
         }},
        {"names are case-sensitive", R"(<quenvik name="x"><attributes points="3"/></quenvik>)",
         [](QuenvikType&) {}},
        {"only the name of the root element", R"(<Quenvik name="n" points="3" width="1"/>)",
         [](QuenvikType& k) { k.name = "n"; }},
    };
    for (const auto& c : cases) {
        QuenvikType expected = readerDefaults();
        c.change(expected);
        expectSameKind(load("tree.xml", c.content), expected, c.what);
    }
}

TEST_F(QuenvikTypeTest, SameFileTwiceGivesEqualKinds) {
    // X offsets add up within one file, so an offset carried over from the first read would make
    // the second one 10 instead of 5.
    const std::string content = R"(<Quenvik name="twice"><CollisionBox xoffset="5" yoffset="3"/></Quenvik>)";
    const QuenvikType first = load("twice.xml", content);
    const QuenvikType second = QuenvikType("quenviks/twice.xml");
    EXPECT_FALSE(first.collisionOffset != Vector2d(5, 3));
    expectSameKind(first, second, "second read");
}

TEST_F(QuenvikTypeTest, UnreadableFileThrowsWithItsName) {
    const struct {
        const char* what;
        const char* content; // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"blank", "  \n"},
        {"unclosed", "<Quenvik name=\"a\">"},
        {"not XML", "name=quenvik"},
    };
    for (const auto& c : cases) {
        // The missing file has to be the first case: once a later case has written bad.xml, it
        // stays there for the rest of the loop.
        if (c.content) {
            data.write("xml/quenviks/bad.xml", c.content);
        }
        try {
            QuenvikType kind("quenviks/bad.xml");
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& e) {
            // All five cases give the same text, with the path as it was passed in, without the
            // xml/ folder.
            EXPECT_STREQ(e.what(), "Konnte XML Datei nicht laden: quenviks/bad.xml") << c.what;
        }
    }
}

// The loader asks for a file for each of these names, so the tests below write all of them, and
// the counts rely on the list being complete.
const char* const shippedKinds[] = {"diver", "evil", "fat", "ghost", "inverted",
                                    "dandrik", "pogo", "small", "quenvik", "wheelie"};

TEST_F(QuenvikTypeTest, LoadsTheShippedKindsInPlace) {
    for (const char* kind : shippedKinds) {
        data.write(std::string("xml/quenviks/") + kind + ".xml",
                   std::string("<Quenvik name=\"") + kind + "\"><Attributes points=\"1\"/></Quenvik>");
    }
    QuenvikTypeMap kinds;
    // An entry that does not belong to the loader, there to show that loading leaves it alone.
    kinds["unrelated"].points = 77;
    loadQuenvikTypes(kinds);
    ASSERT_EQ(kinds.size(), std::size(shippedKinds) + 1);
    for (const char* kind : shippedKinds) {
        // Checked with count() first, because kinds[kind] would quietly create a missing entry.
        ASSERT_TRUE(kinds.count(kind)) << kind;
        EXPECT_EQ(kinds[kind].name, kind);
        EXPECT_EQ(kinds[kind].points, 1);
    }
    EXPECT_EQ(kinds["unrelated"].points, 77);

    // Reloading overwrites each entry where it stands, so pointers to it stay good.
    const QuenvikType* fat = &kinds["fat"];
    kinds["fat"].jump_height = 40.0; // a power-up raised it
    data.write("xml/quenviks/fat.xml", R"(<Quenvik name="fat"><Attributes points="9"/></Quenvik>)");
    loadQuenvikTypes(kinds);
    EXPECT_EQ(&kinds["fat"], fat);
    EXPECT_EQ(fat->points, 9);
    // The new file says nothing about the jump height, yet the raised 40 is gone. Reloading
    // replaces the whole kind and does not merge the file into the old values.
    EXPECT_EQ(fat->jump_height, 30.0);
}

TEST_F(QuenvikTypeTest, ReloadStopsAtAFileThatFails) {
    for (const char* kind : shippedKinds) {
        data.write(std::string("xml/quenviks/") + kind + ".xml", "<Quenvik/>");
    }
    // The element is never closed, so this one file cannot be read while the other nine can.
    data.write("xml/quenviks/ghost.xml", "<Quenvik>");
    QuenvikTypeMap kinds;
    try {
        loadQuenvikTypes(kinds);
        // Ends the test if loading went through without an error.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Konnte XML Datei nicht laden: quenviks/ghost.xml");
    }
    // A kind that could not be read leaves no half-filled entry behind under its name.
    EXPECT_FALSE(kinds.count("ghost"));
}

TEST(ShippedQuenvikKindsTest, TheKindsOfTheDataFolderLoad) {
    // This test has no temporary folder, so it switches the working folder itself and has to
    // remember the old one for the tests after it.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    QuenvikTypeMap kinds;
    // Also catches whatever is thrown, so the line that restores the folder is reached even if a
    // file is broken.
    EXPECT_NO_THROW(loadQuenvikTypes(kinds));
    std::filesystem::current_path(previous);

    // Comes after the folder has been restored, because a failing ASSERT leaves the test at once.
    // An equal count also means that the loader added no kind beyond the list.
    ASSERT_EQ(kinds.size(), std::size(shippedKinds));
    for (const char* kind : shippedKinds) {
        ASSERT_TRUE(kinds.count(kind)) << kind;
        // Each file names its own kind: the creature code matches on these names.
        EXPECT_EQ(kinds[kind].name, kind);
        // A box without width or height would mean that the shipped file lost these values or
        // spelled them in a way that reads as 0.
        EXPECT_GT(kinds[kind].collisionWidth, 0) << kind;
        EXPECT_GT(kinds[kind].collisionHeight, 0) << kind;
    }
}

} // namespace
