// Sprites and the sprite cache without a window: the extension search, the
// size of images and the errors that need no GL context.
#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>

#include "image_files.h"
#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/sprite.h"
#include "vexl/sprite_cache.h"

using namespace testimages;

namespace {

// Turns a throw into its text, so whole messages can be compared; a call that succeeds gives "(no
// error)" and fails the comparison visibly.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Every byte is the same because these tests look only at the size of an image, never at its
// colours.
void writeRgbPng(const std::string& path, int width, int height) {
    writePng(path, width, height, PNG_COLOR_TYPE_RGB, 8,
             std::vector<unsigned char>(static_cast<std::size_t>(width * height * 3), 200));
}

// No window is opened, so what works here must work without a GL context. The prefix, the scale
// factor and the caches outlive a test and are reset for the next one.
class SpriteWithoutWindow : public testing::Test {
protected:
    void SetUp() override { vexl::setPrefix(dir.path("")); }
    void TearDown() override {
        vexl::setPrefix("");
        vexl::setScaleFactor(1.0);
        vexl::unloadAll();
    }
    TempDir dir;
};

} // namespace

TEST_F(SpriteWithoutWindow, ExtensionSearchTriesEachEndingBothWays) {
    writeRgbPng(dir.path("img.png"), 3, 2);
    writeWebp(dir.path("a.png.webp"), 5, 4, std::vector<unsigned char>(5 * 4 * 4, 9));
    // Seven pixels of 3 bytes make 21, padded to a row of 24.
    writeBmp(dir.path("pic.bmp"), {40, 7, 1, 24, 0}, std::vector<unsigned char>(24, 1));
    writeJpeg(dir.path("photo.jpeg"), 8, 6, 2 /* JCS_RGB */, std::vector<unsigned char>(8 * 6 * 3, 50));
    struct Case {
        const char* name;
        float width;
    };
    // Each file has a width of its own, so the width tells which one was opened. "a.png" finds
    // a.png.webp: an ending is also tried after a name that already has one.
    for (const Case& c : {Case{"img", 3}, Case{"img.png", 3}, Case{"a.png", 5}, Case{"pic", 7}, Case{"photo", 8},
                          Case{"photo.jpeg", 8}}) {
        SCOPED_TRACE(c.name);
        const vexl::Sprite sprite(c.name, vexl::Sprite::SizeOnly);
        EXPECT_FLOAT_EQ(sprite.getWidth(), c.width);
        EXPECT_EQ(sprite.getTexture(), nullptr) << "size-only without a window makes no texture";
    }

    const std::string prefix = dir.path("");
    // An ending in capitals is not recognised, so the message lists the supported ones. A name
    // with a known ending gets the shorter message below.
    EXPECT_EQ(errorOf([] { vexl::Sprite("img.PNG", vexl::Sprite::SizeOnly); }),
              "No suitable image file found for: " + prefix +
                  "img.PNG\nSupported file extensions: .webp, .png, .jpg, .jpeg, .bmp");
    EXPECT_EQ(errorOf([] { vexl::Sprite("missing.png", vexl::Sprite::SizeOnly); }),
              "File not found: " + prefix + "missing.png");
    // Four bytes are fewer than the 8 of a PNG signature, so the file is found but reading it
    // fails. This message carries the bare name, without the prefix.
    writeBytes(dir.path("bad.png"), {'n', 'o', 'p', 'e'});
    EXPECT_EQ(errorOf([] { vexl::Sprite("bad.png", vexl::Sprite::SizeOnly); }),
              "Error reading signature bytes. (bad.png)");
}

TEST_F(SpriteWithoutWindow, SizeAndCentreFollowTheScaleFactor) {
    writeRgbPng(dir.path("p.png"), 100, 40);
    // 100 image pixels become 150 screen pixels; half of that is 75, and 75 / 1.5 gives 50 units.
    // The height goes the same way: 60, 30, then 20.
    vexl::setScaleFactor(1.5);
    const vexl::Sprite sprite("p.png", vexl::Sprite::SizeOnly);
    EXPECT_FLOAT_EQ(sprite.getWidth(), 100.0f);
    EXPECT_FLOAT_EQ(sprite.getHeight(), 40.0f);
    EXPECT_DOUBLE_EQ(sprite.getX(), -50.0) << "centred: the top-left corner lies at -75 pixels";
    EXPECT_DOUBLE_EQ(sprite.getY(), -20.0);
}

TEST_F(SpriteWithoutWindow, ATextureIsNeededOnlyWhenAsked) {
    writeRgbPng(dir.path("p.png"), 4, 4);
    writeWebp(dir.path("w.webp"), 4, 4, std::vector<unsigned char>(64, 3));
    // The cache functions point to showWindow, whereas the constructors use a shorter message and
    // add the file name if there is one.
    const std::string noWindow = "Window hasn't been created yet. Use vexl::showWindow.";
    EXPECT_EQ(errorOf([] { vexl::Sprite("p.png", vexl::Sprite::Normal); }), "Window hasn't been created yet. (p.png)");
    EXPECT_EQ(errorOf([] { vexl::Sprite("w.webp", vexl::Sprite::Normal); }), "Window hasn't been created yet. (w.webp)");
    const unsigned char rgba[4] = {};
    EXPECT_EQ(errorOf([&] { vexl::Sprite(rgba, 1, 1); }), "Window hasn't been created yet.");
    EXPECT_EQ(errorOf([] { vexl::getSprite("p.png", vexl::Sprite::Normal); }), noWindow);
    EXPECT_EQ(errorOf([] { vexl::draw("p.png", 0, 0); }), noWindow);
    EXPECT_EQ(errorOf([] { vexl::loadSprite("p.png"); }), noWindow);
    EXPECT_EQ(errorOf([] { vexl::load("p.png"); }), noWindow);
}

TEST_F(SpriteWithoutWindow, SizeQueriesRoundAndKeepNothing) {
    writeRgbPng(dir.path("s.png"), 101, 40);
    // 101 * 1.7 = 171.7 is no whole number of pixels. Going back from 171 gives 100.6, from 172
    // gives 101.2; both round to 101, but cutting off the fraction could give 100.
    vexl::setScaleFactor(1.7);
    EXPECT_EQ(vexl::getWidth("s.png"), 101);
    EXPECT_EQ(vexl::getHeight("s.png"), 40);
    // Not cached: with the file gone the name is looked for again.
    std::remove(dir.path("s.png").c_str());
    EXPECT_THROW(vexl::getWidth("s.png"), std::runtime_error);
}

TEST_F(SpriteWithoutWindow, LoadByKindSendsEverythingButOggToSprites) {
    // ".OGG" is not a sound: the sprite loader looks for an image.
    EXPECT_EQ(errorOf([] { vexl::load("music.OGG"); }).rfind("Window hasn't been created yet", 0), 0u);
}

TEST_F(SpriteWithoutWindow, ImagesNoTextureCanHoldAreRefusedBeforeDecoding) {
    // 16385 is one more than 2^14. One image exceeds it in width and the other in height, and both
    // come with all their pixel data, so the refusal is not due to a short file.
    writePng(dir.path("wide.png"), 16385, 1, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(16385, 0));
    writeBmp(dir.path("tall.bmp"), {40, 1, 16385, 24, 0}, std::vector<unsigned char>(16385 * 4, 0)); // its rows
    EXPECT_EQ(errorOf([] { vexl::getWidth("wide.png"); }), "Error reading file. (wide.png)");
    EXPECT_EQ(errorOf([] { vexl::getWidth("tall.bmp"); }), "Error reading file. (tall.bmp)");
}
