// Textures, sprites and drawing by file name, drawn into a real window and
// read back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <stdexcept>

#include "image_files.h"
#include "vexl/app.h"
#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/sprite.h"
#include "vexl/sprite_cache.h"
#include "vexl/texture.h"
#include "vexl/window.h"

using namespace testimages;

namespace {

// Channels are held as int, so a failed check prints numbers instead of characters and the
// tolerance checks work on plain integers.
struct Pixel {
    int r, g, b;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};
// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints the three
// channels instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

const Pixel kWhite{255, 255, 255};
const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};

// Canvas 320 x 180: its centre, the drawing origin, is pixel (160, 90).
constexpr int cx = 160;
constexpr int cy = 90;

// Counts x to the right and y downwards, the way the sprites are placed, so cy + 39 is the last
// row of a 40 pixel high texture drawn at the origin. It reads what has been drawn since the last
// swap, so read before calling swapBuffers.
Pixel at(int x, int y) {
    unsigned char r = 0, g = 0, b = 0;
    vexl::readPixel(x, y, r, g, b);
    return {r, g, b};
}

// The six bytes are one row of two RGB pixels, red on the left and blue on the right, so a check
// can tell which half of the image it hit.
void writeRedBluePng(const std::string& path) {
    writePng(path, 2, 1, PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 0, 255});
}

// Gives each test its own window and directory. Prefix, scale factor and sprite colour are set
// through free functions and outlive a test, so TearDown puts them back. With the directory as
// prefix, a bare name such as "c.png" refers to the file a test has just written there.
class SpriteGl : public testing::Test {
protected:
    void SetUp() override {
        vexl::setPrefix(dir.path(""));
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
        vexl::showWindow("sprites", 320, 180, false, {16, 9}, {16, 9});
        vexl::setAntiAliasing(false);
    }
    void TearDown() override {
        vexl::destroyWindow();
        vexl::setPrefix("");
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
    }
    TempDir dir;
};

// Returns the message so a test can compare the whole text. A call that throws nothing yields "(no
// error)", which then shows up as the differing value.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(SpriteGl, TextureStretchesClipsAndMultipliesItsColour) {
    const vexl::App app("sprites");  // asks for nearest magnification
    const_cast<vexl::App&>(app).setNearestMagnification(true);
    const unsigned char redBlue[] = {255, 0, 0, 255, 0, 0, 255, 255};
    // Two texels stretched over 100 pixels take 50 pixels each, so the colours must change exactly
    // between x = 49 and x = 50.
    const vexl::Texture texture(100, 40, 2, 1, nullptr, GL_RGBA, redBlue);
    EXPECT_FLOAT_EQ(texture.getPreciseWidth(), 100.0f);
    EXPECT_FLOAT_EQ(texture.getPreciseHeight(), 40.0f);

    texture.draw(1, 1, 1, 1);
    EXPECT_EQ(at(cx + 1, cy + 1), kRed);
    EXPECT_EQ(at(cx + 49, cy + 39), kRed) << "nearest magnification: hard edge";
    EXPECT_EQ(at(cx + 50, cy + 39), kBlue);
    EXPECT_EQ(at(cx + 99, cy + 20), kBlue);
    EXPECT_EQ(at(cx + 100, cy + 20), kWhite);
    EXPECT_EQ(at(cx + 20, cy + 40), kWhite);
    EXPECT_EQ(at(cx - 1, cy + 20), kWhite);

    // The checks for white further down rely on the canvas being blank again after each swap.
    vexl::swapBuffers();
    // The range 0.5 to 1.0 keeps 0.5 * 100 = 50 pixels. They are moved to the origin instead of
    // staying at x = 50, which is why pixel 50 is white here.
    texture.drawClipped(0.5f, 1.0f, 0.0f, 1.0f, 1, 1, 1, 1);
    EXPECT_EQ(at(cx + 1, cy + 1), kBlue) << "the right half, at the origin";
    EXPECT_EQ(at(cx + 49, cy + 39), kBlue);
    EXPECT_EQ(at(cx + 50, cy + 1), kWhite);

    vexl::swapBuffers();
    // The red texel times (0, 1, 1) is black, and half black over white gives 255 / 2 in every
    // channel. The blue texel keeps its blue, so half of it over white leaves blue at 255 and the
    // other two at about 127. The tolerance of 2 takes up rounding.
    texture.draw(0, 1, 1, 0.5f);  // red loses its red, blue keeps it, half transparent
    const Pixel left = at(cx + 10, cy + 10);
    EXPECT_NEAR(left.r, 127, 2);
    EXPECT_NEAR(left.g, 127, 2);
    EXPECT_NEAR(left.b, 127, 2);
    const Pixel right = at(cx + 90, cy + 10);
    EXPECT_NEAR(right.r, 127, 2);
    EXPECT_NEAR(right.g, 127, 2);
    EXPECT_EQ(right.b, 255);

    vexl::swapBuffers();
    // An empty vertex list is allowed and must leave the canvas untouched.
    texture.drawMesh({}, 1, 1, 1, 1, nullptr);
    EXPECT_EQ(at(cx + 1, cy + 1), kWhite);
    // Two triangles over a 20 x 20 square showing the blue texel.
    const std::vector<vexl::Vertex> square = {{0, 0, 0.75f, 0.5f},  {20, 0, 0.75f, 0.5f}, {20, 20, 0.75f, 0.5f},
                                              {0, 0, 0.75f, 0.5f},  {20, 20, 0.75f, 0.5f}, {0, 20, 0.75f, 0.5f}};
    // u = 0.75 is the centre of the second of two texels, and all corners share it, so the square
    // has one flat colour. The two points checked lie on either side of the diagonal, one in each
    // triangle; a lost triangle would leave one of them white.
    texture.drawMesh(square, 1, 1, 1, 1, nullptr);
    EXPECT_EQ(at(cx + 2, cy + 17), kBlue);
    EXPECT_EQ(at(cx + 17, cy + 2), kBlue);
    EXPECT_EQ(at(cx + 22, cy + 10), kWhite);
}

TEST_F(SpriteGl, WithoutAnAppMagnificationIsLinear) {
    const unsigned char redBlue[] = {255, 0, 0, 255, 0, 0, 255, 255};
    const vexl::Texture texture(100, 40, 2, 1, nullptr, GL_RGBA, redBlue);
    texture.draw(1, 1, 1, 1);
    // The texel centres lie at 25 and 75 pixels, so halfway between them both colours contribute
    // about half. Nearest magnification would leave one of the two channels at 0.
    const Pixel middle = at(cx + 50, cy + 20);
    EXPECT_GT(middle.r, 60);
    EXPECT_GT(middle.b, 60);
}

TEST_F(SpriteGl, EveryFormatDrawsItsColoursInOrder) {
    writeRedBluePng(dir.path("png.png"));
    // Two pixels take 6 bytes; the last two zeros pad the row to a multiple of four, as BMP
    // requires.
    writeBmp(dir.path("bmp.bmp"), {40, 2, 1, 24, 0}, {0, 0, 255, 255, 0, 0, 0, 0});  // BGR: red, blue
    writeWebp(dir.path("webp.webp"), 2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    // JPEG is lossy, so this image has two flat halves of 8 columns, and the checks sample columns
    // 0 and 15, far from the edge between them.
    std::vector<unsigned char> jpeg;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool red = x < 8;
            jpeg.insert(jpeg.end(), {static_cast<unsigned char>(red ? 255 : 0), 0, static_cast<unsigned char>(red ? 0 : 255)});
        }
    }
    writeJpeg(dir.path("jpg.jpg"), 16, 16, 2 /* JCS_RGB */, jpeg);
    // "jpg" has no extension on purpose: it must find jpg.jpg through the extension search.
    for (const char* name : {"png.png", "bmp.bmp", "webp.webp", "jpg"}) {
        SCOPED_TRACE(name);
        vexl::swapBuffers();
        vexl::Sprite sprite(name);
        sprite.setPos(0, 0);
        // No app exists here, so magnification is linear. For the two-pixel images the texel
        // centres lie at 5 and 15, and the checks at 2 and 18 stay outside them, where the colours
        // don't mix.
        sprite.drawScaled(10.0f);  // 2 pixels grow to 20 (jpg: 16 to 160)
        const Pixel left = at(cx + 2, cy + 2);
        const Pixel right = at(cx + (std::string(name) == "jpg" ? 150 : 18), cy + 2);
        EXPECT_GT(left.r, 200);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 60);
    }
}

TEST_F(SpriteGl, SpriteStretchedAndClippedByName) {
    writeRedBluePng(dir.path("rb.png"));
    vexl::setScaleFactor(2.0);  // 2 x 1 image pixels: 4 x 2 screen pixels
    vexl::drawScaled("rb.png", 0, 0, 10.0f, 20.0f);  // 40 x 40 pixels
    EXPECT_EQ(at(cx + 1, cy + 1), kRed);
    EXPECT_EQ(at(cx + 38, cy + 38), kBlue);
    EXPECT_EQ(at(cx + 41, cy + 10), kWhite);

    vexl::swapBuffers();
    // Position -10 becomes pixel -20 at scale 2. The right half of the 4 pixel wide image then
    // covers -18 to -16, so -17 is blue and -19 stays blank. Unlike the texture's own clipped
    // drawing, the part is not moved to the corner.
    vexl::drawClipped("rb.png", -10, -10, 0.5f, 1.0f, 0.0f, 1.0f);  // right half where it lies
    // Whole image at (-10, -10) virtual units spans pixels -20..-16 x, -20..-18 y.
    EXPECT_EQ(at(cx - 17, cy - 19), kBlue);
    EXPECT_EQ(at(cx - 19, cy - 19), kWhite);

    vexl::swapBuffers();
    vexl::Sprite sprite("rb.png");
    sprite.setPos(0, 0);
    sprite.drawClipped(0.5f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(at(cx + 3, cy + 1), kBlue);
    EXPECT_EQ(at(cx + 1, cy + 1), kWhite);
}

TEST_F(SpriteGl, SecondLoadOfACachedFileOpensNoFile) {
    writeRedBluePng(dir.path("c.png"));
    vexl::draw("c.png", 0, 0);
    // With the file gone, whatever is drawn next can only come from the cache.
    std::remove(dir.path("c.png").c_str());
    vexl::swapBuffers();
    vexl::draw("c.png", 1, 1);  // cached sprite
    EXPECT_EQ(at(cx + 1, cy + 1), kRed);
    const vexl::Sprite again("c.png");  // cached texture
    EXPECT_FLOAT_EQ(again.getWidth(), 2.0f);
    // Compares pointers: a new sprite must share the cached texture, not hold an equal copy.
    EXPECT_EQ(again.getTexture(), vexl::getSprite("c.png", vexl::Sprite::Normal).getTexture());
    EXPECT_EQ(vexl::getWidth("c.png"), 2) << "with a window the size query keeps the sprite";

    // Unloading forgets the name although `again` still exists, so the next draw looks for the
    // deleted file and throws. A name that was never loaded is ignored.
    vexl::unload("c.png");
    vexl::unload("never-loaded.png");
    EXPECT_THROW(vexl::draw("c.png", 0, 0), std::runtime_error);
}

TEST_F(SpriteGl, ThreadedWebpHasNoTextureUntilItsGuardIsReleased) {
    writeWebp(dir.path("t.webp"), 60, 30, std::vector<unsigned char>(60 * 30 * 4, 255));
    {
        // The load stays unfinished for as long as this guard lives. Its release at the end of the
        // block completes the sprite, so the order of scopes is what this test is about.
        vexl::Finally guard = vexl::load("t.webp");
        const vexl::Sprite& sprite = vexl::getSprite("t.webp", vexl::Sprite::Normal);
        EXPECT_EQ(sprite.getTexture(), nullptr);
        EXPECT_FLOAT_EQ(sprite.getWidth(), 60.0f) << "the size is known at once";
        vexl::Finally again = vexl::loadSprite("t.webp");  // cached: an empty guard
    }
    const vexl::Sprite& sprite = vexl::getSprite("t.webp", vexl::Sprite::Normal);
    ASSERT_NE(sprite.getTexture(), nullptr);
    EXPECT_DOUBLE_EQ(sprite.getX(), -30.0) << "centred when finished";
}

TEST_F(SpriteGl, UnloadingBeforeTheGuardIsReleasedLoadsTheFileAgainLater) {
    writeWebp(dir.path("u.webp"), 40, 40, std::vector<unsigned char>(40 * 40 * 4, 255));
    // An optional lets the test release the guard at a chosen point, after the unload.
    std::optional<vexl::Finally> guard = vexl::loadSprite("u.webp");
    vexl::unload("u.webp");
    guard.reset();  // finishes the load of a sprite nobody else holds

    // The file changed since: a request after the unload must read it anew.
    writeWebp(dir.path("u.webp"), 20, 10, std::vector<unsigned char>(20 * 10 * 4, 255));
    { vexl::Finally other = vexl::loadSprite("u.webp"); }
    // The second file is 20 x 10 where the first was 40 x 40. Seeing the new size proves that
    // finishing the abandoned load did not put the old image back under this name.
    const vexl::Sprite& sprite = vexl::getSprite("u.webp", vexl::Sprite::Normal);
    EXPECT_FLOAT_EQ(sprite.getWidth(), 20.0f);
    EXPECT_FLOAT_EQ(sprite.getHeight(), 10.0f);
    const vexl::Sprite fresh("u.webp");
    EXPECT_EQ(fresh.getTexture(), sprite.getTexture()) << "the new texture is the cached one";
    vexl::unloadAll();
}

TEST_F(SpriteGl, FailedWebpDecodeIsReportedWhereTheLoadFinishes) {
    writeWebp(dir.path("good.webp"), 64, 64, std::vector<unsigned char>(64 * 64 * 4, 7));
    std::vector<unsigned char> bytes = readBytes(dir.path("good.webp"));
    // Cut short so that a load can still begin but the pixels can't be decoded.
    bytes.resize(40);
    writeBytes(dir.path("cut.webp"), bytes);

    EXPECT_EQ(errorOf([] { vexl::Sprite("cut.webp"); }), "Can't decode WebP file. (cut.webp)");
    {
        vexl::Finally guard = vexl::loadSprite("cut.webp");
    }  // reported on standard error; the name leaves the cache
    // Getting the decode error again shows that the failed entry was dropped and the file tried
    // anew, instead of an unfinished sprite being drawn.
    EXPECT_EQ(errorOf([] { vexl::draw("cut.webp", 0, 0); }), "Can't decode WebP file. (cut.webp)");
}

TEST_F(SpriteGl, UnloadAllThenDrawLoadsAndLinksAgain) {
    writeRedBluePng(dir.path("r.png"));
    vexl::draw("r.png", 0, 0);
    vexl::unloadAll();
    vexl::swapBuffers();
    vexl::drawScaled("r.png", 0, 0, 5.0f);
    EXPECT_EQ(at(cx + 1, cy + 1), kRed);

    // A new window empties the caches through its tear-down.
    vexl::showWindow("again", 320, 180, false, {16, 9}, {16, 9});
    vexl::drawScaled("r.png", 0, 0, 5.0f);
    EXPECT_EQ(at(cx + 9, cy + 1), kBlue);
}

TEST_F(SpriteGl, SpriteFromPixelsIgnoresTheScaleFactor) {
    vexl::setScaleFactor(2.0);
    std::vector<unsigned char> rgba(64 * 32 * 4, 255);
    // 64 x 32 are screen pixels: at scale 2 the sprite reports 32 x 16 units but still covers 64 x
    // 32 pixels around the centre, from -32 to 31 across. Hence 31 is covered and 33 is not.
    vexl::Sprite sprite(rgba.data(), 64, 32);
    EXPECT_FLOAT_EQ(sprite.getWidth(), 32.0f);
    EXPECT_FLOAT_EQ(sprite.getHeight(), 16.0f);
    std::vector<unsigned char> red(64 * 32 * 4, 0);
    for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255;
        red[i + 3] = 255;
    }
    // Only a pointer is passed, so the buffer must have the size given at construction. The first
    // pixels were white like the canvas, so reading red proves they were replaced.
    sprite.setBytes(red.data());
    sprite.draw();
    EXPECT_EQ(at(cx - 31, cy - 15), kRed);
    EXPECT_EQ(at(cx + 31, cy + 15), kRed);
    EXPECT_EQ(at(cx + 33, cy), kWhite);
}
