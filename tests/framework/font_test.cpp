// Fonts without a window: face sizes, line splitting, UTF-8 errors and the font colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "image_files.h"
#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/font_impl.h"
#include "vexl/text.h"

namespace {
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The scale is taken when the face is made: 20 * 1.5 = 30. It is set back to 1 before the checks,
// and the height stays 30.
TEST(Font, HeightAndLineHeightFollowTheScaleFactor) {
    vexl::setScaleFactor(1.5);
    const vexl::FontImpl font(kDejaVu, 20);
    vexl::setScaleFactor(1.0);
    EXPECT_EQ(font.getHeight(), 30);
    EXPECT_EQ(font.getLineHeight(), 47);  // 30 / 0.63 = 47.6, truncated
}

// The limit applies to the scaled size, so 10000 at a scale of 2 fails just as 20000 at 1 does,
// while the message names the size asked for. The -5 wraps round to 4294967291.
TEST(Font, SizesNoGlyphTextureCanHoldAreRefused) {
    struct Case {
        unsigned int size;
        double scale;
    };
    for (const Case c : {Case{static_cast<unsigned int>(-5), 1.0}, Case{4294967295u, 1.0}, Case{20000, 1.0},
                         Case{10000, 2.0}}) {
        SCOPED_TRACE(c.size);
        vexl::setScaleFactor(c.scale);
        try {
            vexl::FontImpl(kDejaVu, c.size);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Font size out of range: " + std::to_string(c.size));
        }
    }
    vexl::setScaleFactor(1.0);
    EXPECT_NO_THROW(vexl::FontImpl(kDejaVu, 200));
}

TEST(Font, FileIsLookedForUnderThePrefixThenAsGiven) {
    testimages::TempDir dir;
    std::filesystem::copy_file(kDejaVu, dir.path("f.ttf"));
    // The prefix is put in front of the name as it is, with no separator added, as the expected
    // message below shows.
    vexl::setPrefix(dir.path(""));
    EXPECT_NO_THROW(vexl::FontImpl("f.ttf", 12));
    EXPECT_NO_THROW(vexl::FontImpl(kDejaVu, 12)) << "an absolute path from the font lookup";
    try {
        vexl::FontImpl("none.ttf", 12);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Font file not found: " + dir.path("") + "none.ttf");
    }
    testimages::writeBytes(dir.path("bad.ttf"), {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    EXPECT_THROW(
        {
            try {
                vexl::FontImpl("bad.ttf", 12);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "FT_New_Memory_Face failed");
                // The inner handler checks the text, then passes the exception on so that
                // EXPECT_THROW can check its type.
                throw;
            }
        },
        std::runtime_error);
    // The prefix is global and would otherwise still point into the removed directory for later
    // tests.
    vexl::setPrefix("");
}

// A text with n breaks gives n + 1 pieces, some of them empty; even an empty text is one line.
TEST(Font, SplitlinesKeepsThePieceAfterTheLastBreak) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(vexl::splitlines(""), Lines{""});
    EXPECT_EQ(vexl::splitlines("a"), Lines{"a"});
    EXPECT_EQ(vexl::splitlines("a\nbc"), (Lines{"a", "bc"}));
    EXPECT_EQ(vexl::splitlines("a\n"), (Lines{"a", ""}));
    EXPECT_EQ(vexl::splitlines("\n\n"), (Lines{"", "", ""}));
}

// Two kinds of damage give two errors: a sequence cut off by the end of the text is a plain
// runtime_error, a malformed one a range_error.
TEST(Font, BrokenUtf8IsRefusedBeforeAnythingIsRendered) {
    vexl::FontImpl font(kDejaVu, 12);
    const auto decode = [&](const std::string& text) {
        auto position = text.cbegin();
        font.getCharacter(position, text.cend());
    };
    // One byte of two, two of three and three of four: each lacks just its last byte.
    for (const std::string cut : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"}) {
        try {
            decode(cut);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error&) {
            ADD_FAILURE() << "wrong error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid UTF-8 string!");
        }
    }
    // A stray continuation byte, a bad continuation, an over-long form, a surrogate.
    for (const std::string bad : {"\x80\x80", "\xC3\x28", "\xC0\xAF", "\xED\xA0\x80"}) {
        try {
            decode(bad);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "wstring_convert::from_bytes");
        }
    }
}

// Only red, green and blue are kept on the stack. The alpha of 40 is lost and comes back as 255,
// and a colour set without alpha is opaque too, unlike the drawing colour, which keeps its alpha.
TEST(Font, FontColourStackRestoresColourButNotAlpha) {
    vexl::setFontColor(10, 20, 30, 40);
    vexl::pushFontColor(1, 2, 3);
    EXPECT_EQ(vexl::getFontColor(), (vexl::Rgba{1, 2, 3, 255}));
    vexl::popFontColor();
    EXPECT_EQ(vexl::getFontColor(), (vexl::Rgba{10, 20, 30, 255}));
    vexl::setFontColor(vexl::Color(5, 6, 7));
    EXPECT_EQ(vexl::getFontColor(), (vexl::Rgba{5, 6, 7, 255}));
    vexl::setFontColor(0, 0, 0, 255);
}

// A FontImpl works by itself, as the tests above show, but these functions use the font of the
// current window and throw when there is none.
TEST(Font, TextFunctionsNeedAWindow) {
    EXPECT_THROW(vexl::print("x", 0, 0), std::runtime_error);
    EXPECT_THROW(vexl::getTextWidth("x"), std::runtime_error);
    EXPECT_THROW(vexl::setFontSize(10), std::runtime_error);
}
