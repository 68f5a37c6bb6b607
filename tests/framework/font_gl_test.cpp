// Text drawn through FreeType into a real window and read back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "image_files.h"
#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/font.h"
#include "vexl/font_impl.h"
#include "vexl/opengl.h"
#include "vexl/text.h"
#include "vexl/window.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The text is black because firstDarkRow() finds it by its darkness, and the scale factor of 1
// lets canvas units and pixels agree.
class FontGl : public testing::Test {
protected:
    void SetUp() override {
        vexl::setScaleFactor(1.0);
        vexl::setFontColor(0, 0, 0, 255);
        vexl::showWindow("fonts", 320, 180, false, {16, 9}, {16, 9});
    }
    void TearDown() override { vexl::destroyWindow(); }
};

// Topmost canvas row holding a dark pixel, or -1.
int firstDarkRow() {
    std::vector<unsigned char> pixels(320 * 180 * 4);
    glReadPixels(0, 0, 320, 180, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int row = 0; row < 180; ++row) {
        // OpenGL returns the bottom row first, so canvas row 0 is row 179 of the buffer.
        const int glRow = 179 - row;
        for (int x = 0; x < 320; ++x) {
            // Looks at the red byte alone, which is enough for black text on a light canvas.
            if (pixels[static_cast<std::size_t>((glRow * 320 + x) * 4)] < 100) {
                return row;
            }
        }
    }
    return -1;
}

} // namespace

TEST_F(FontGl, SecondLineIsOneLineHeightLower) {
    vexl::setFont(kDejaVu);
    vexl::print("I", -100, -60);
    const int first = firstDarkRow();
    ASSERT_GE(first, 0);
    vexl::swapBuffers();
    vexl::print("\nI", -100, -60);
    EXPECT_EQ(firstDarkRow() - first, vexl::getLineHeight());
    vexl::swapBuffers();
    vexl::print("   ", -100, -60);
    EXPECT_EQ(firstDarkRow(), -1) << "spaces draw nothing";
}

TEST_F(FontGl, CharactersSpacesAndTheQuestionMarkFallback) {
    vexl::FontImpl font(kDejaVu, 16);
    // Decodes one character and checks that the iterator stops on its last byte, so a caller's
    // loop does the final step itself. The references returned are compared after later lookups,
    // so the font must not move characters it already holds.
    const auto character = [&](const std::string& text) -> vexl::Character& {
        auto position = text.cbegin();
        vexl::Character& result = font.getCharacter(position, text.cend());
        EXPECT_EQ(position, text.cend() - 1) << "left on the last byte";
        return result;
    };
    const vexl::Character& space = character(" ");
    EXPECT_GT(space.getWidth(), 0);
    // A space has an advance but no texture, so code that draws must check for null.
    EXPECT_EQ(space.getTexture(), nullptr);

    const vexl::Character& question = character("?");
    const vexl::Character& missing = character("\xF3\xBF\xBF\xBD");  // U+FFFFD, not in the font
    EXPECT_NE(&missing, &question) << "cached under its own code point";
    EXPECT_EQ(missing.getWidth(), question.getWidth());
    ASSERT_NE(missing.getTexture(), nullptr);
    EXPECT_EQ(missing.getTexture()->getPreciseWidth(), question.getTexture()->getPreciseWidth());
    EXPECT_EQ(missing.getTop(), question.getTop());

    const vexl::Character& euro = character("\xE2\x82\xAC");
    EXPECT_NE(euro.getTexture(), nullptr);
    // The same address means the second lookup came from the cache.
    EXPECT_EQ(&character("\xE2\x82\xAC"), &euro);
}

// The width is that of the widest line, not of the sum or of the last line, hence the long line is
// tried in both places.
TEST_F(FontGl, TextWidthIsTheWidestLine) {
    vexl::setScaleFactor(2.0);
    vexl::FontImpl font(kDejaVu, 10);
    const double shortLine = font.getTextWidth("ab");
    const double longLine = font.getTextWidth("abcdef");
    EXPECT_GT(longLine, shortLine);
    EXPECT_DOUBLE_EQ(font.getTextWidth("ab\nabcdef"), longLine);
    EXPECT_DOUBLE_EQ(font.getTextWidth("abcdef\nab"), longLine);
    EXPECT_GT(font.getTextWidth("  "), 0.0);
    vexl::setScaleFactor(1.0);
}

TEST_F(FontGl, FacesOfOneFileShareItsBytes) {
    testimages::TempDir dir;
    const std::string path = dir.path("shared.ttf");
    std::filesystem::copy_file(kDejaVu, path);
    vexl::Font small(path, 10);
    // Were the file read again, the second face would fail on these bytes.
    testimages::writeBytes(path, {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    EXPECT_NO_THROW(vexl::Font(path, 30));
    // The copy must be able to draw by itself, here at a position that is not a whole number of
    // pixels.
    vexl::Font copy = small;
    copy.print("ok", vexl::Vec2(-150.4, -80.6));
    EXPECT_GE(firstDarkRow(), 0);
}

// A change of file or size that fails must leave the file, the size and the line height as they
// were. The line height is noted at size 12 and compared after each kind of failure.
TEST_F(FontGl, WindowFontTableAndFailedSizeChange) {
    EXPECT_FALSE(vexl::getFont().empty()) << "the family found for Arial";
    EXPECT_EQ(vexl::getFontSize(), 12);
    testimages::TempDir dir;
    const std::string path = dir.path("table.ttf");
    std::filesystem::copy_file(kDejaVu, path);
    vexl::setFont(path);
    EXPECT_EQ(vexl::getFont(), path);
    const int lineHeight12 = vexl::getLineHeight();
    // Sizes no glyph texture can hold fail like a missing file.
    for (const int absurd : {-5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(absurd);
        // runtime_error derives from std::exception, so its handler has to come first to tell the
        // two apart. setFont() does throw runtime_error for a missing file, while setFontSize()
        // reports failure with the plain type.
        try {
            vexl::setFontSize(absurd);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error&) {
            ADD_FAILURE() << "a plain std::exception is expected";
        } catch (const std::exception&) {
        }
        EXPECT_EQ(vexl::getFontSize(), 12);
    }
    EXPECT_EQ(vexl::getLineHeight(), lineHeight12);
    // With the file gone, a size not loaded yet cannot be made, but size 12 is already loaded and
    // must go on working.
    std::filesystem::remove(path);
    EXPECT_THROW(vexl::setFont(dir.path("gone.ttf")), std::runtime_error);
    EXPECT_EQ(vexl::getFont(), path) << "a failing load leaves the current file";
    try {
        vexl::setFontSize(30);
        FAIL() << "no error";
    } catch (const std::runtime_error&) {
        FAIL() << "a plain std::exception is expected";
    } catch (const std::exception&) {
    }
    EXPECT_EQ(vexl::getFontSize(), 12);
    EXPECT_EQ(vexl::getLineHeight(), lineHeight12) << "the loaded face is still in the table";
    // A line height set by hand replaces the one derived from the font.
    vexl::setLineHeight(40);
    EXPECT_EQ(vexl::getLineHeight(), 40);
    EXPECT_NO_THROW(vexl::setFontByName("sans"));
}

// Fonts whose glyphs claim sizes far beyond any text (tests/fixtures/fonts/make_hostile_fonts.py):
// an embedded PNG of 20000 x 20000 pixels, and a square 287 ems high as a TrueType and as a
// CFF outline. Their characters keep their advances and draw nothing; each file is told of
// once on standard error, however many faces and characters of it are refused. Size 12 is
// the bitmap's strike (16 pixels a 96-dpi em); at other sizes that font has no glyphs.
TEST_F(FontGl, GlyphsFarLargerThanAnyTextAreDrawnAsNothingWithOneWarning) {
    for (const char* name : {"bitmap_20000.ttf", "em16_8000px.ttf", "em16_8000px.otf"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(ZR_TEST_FIXTURE_DIR "/fonts/") + name;
        std::ostringstream told;
        // Standard error is caught in a string while the fonts are used. It must get its own
        // buffer back before told goes out of scope, and before the checks below print anything.
        std::streambuf* const before = std::cerr.rdbuf(told.rdbuf());
        {
            vexl::Font small(path, 12);
            // Two sizes and the face further down make three faces of one file, each meeting
            // several refused characters, yet one line in total is expected.
            vexl::Font large(path, 33);
            for (vexl::Font* font : {&small, &large}) {
                font->print("Start\nExit", vexl::Vec2(-150, -80));
            }
            vexl::FontImpl face(path, 12);
            const std::string text = "AB";
            auto position = text.cbegin();
            const vexl::Character& a = face.getCharacter(position, text.cend());
            EXPECT_EQ(a.getTexture(), nullptr);
            // A missing texture alone could also mean a space; isTooLarge() marks the glyph as
            // refused.
            EXPECT_TRUE(a.isTooLarge());
            EXPECT_GT(face.getTextWidth(text), 0.0);
        }
        std::cerr.rdbuf(before);
        EXPECT_EQ(firstDarkRow(), -1);
        const std::string message = told.str();
        // One line break means one warning, and it has to name the file.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}
