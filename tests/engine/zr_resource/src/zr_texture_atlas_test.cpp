/*
 * Tests the reading of texture atlas descriptions and what is built from them. loadTextureAtlas()
 * turns an XML file into a plain description, zr_TextureResource::fromAtlas() turns that into a
 * texture with its images, and a list entry registers both with the module. A description that
 * cannot be used gives an atlas with nothing but its directory, not an exception.
 */
#include "resource_test_support.h"

#include "zr_resource/src/loader/zr_texture_resource_loader.h"
#include "zr_resource/src/zr_texture_atlas.h"

#include <gtest/gtest.h>

namespace {

class TextureAtlasTest : public zr_test::ResourceFixture {};

// Holds the special cases for the first test: r="yes", which does not count as rotated, a name
// used twice, missing attributes and a foreign element.
const char* const sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- packed -->
<TextureAtlas imagePath="sheet.png" width="256" height="128">
    <sprite n="ui/button.png" x="10" y="20" w="30" h="40" oX="1" oY="2" oW="32" oH="44" r="1"/>
    <sprite n="plain" x="100" y="0" w="16" h="8" r="yes"/>
    <sprite n="dup" x="1" w="1" h="1"/>
    <other n="ignored" x="5"/>
    <sprite n="dup" x="2" w="3" h="4"/>
</TextureAtlas>)";

TEST_F(TextureAtlasTest, ReadsSpritesAndBuildsImages) {
    folder.write("gfx/sheet.xml", sheet);
    const zr_TextureAtlas atlas = loadTextureAtlas("gfx/sheet.xml");
    EXPECT_EQ(atlas.directory, "gfx/");
    EXPECT_EQ(atlas.imagePath, "sheet.png");
    // Four sprite elements give three entries, because the second dup replaces the first. The
    // element called other is not counted.
    ASSERT_EQ(atlas.sprites.size(), 3u);
    EXPECT_EQ(atlas.sprites.at("dup").x, 2);

    // The caller owns the texture, and the texture owns its images. Their pointers back to it hold
    // only while it lives.
    std::unique_ptr<zr_TextureResource> texture(zr_TextureResource::fromAtlas(atlas));
    EXPECT_EQ(texture->fileName, "gfx/sheet.png");
    // The short name is left empty here. It is filled in when the atlas comes from a list entry,
    // as the next test shows.
    EXPECT_EQ(texture->name, "");
    EXPECT_EQ(texture->width, 256);
    EXPECT_EQ(texture->height, 128);

    const zr_GfxResource& button = *texture->images.at("ui/button.png");
    EXPECT_EQ(button.name, "ui/button.png");
    EXPECT_EQ(button.texture, texture.get());
    EXPECT_TRUE(button.rotated);
    EXPECT_EQ((std::array{button.x, button.y, button.w, button.h, button.oX, button.oY, button.oW, button.oH}),
              (std::array{10, 20, 30, 40, 1, 2, 32, 44}));
    // Turning does not change the coordinates.
    EXPECT_EQ(button.uv, (std::array{10 / 256.0f, 20 / 128.0f, 10 / 256.0f, 60 / 128.0f, 40 / 256.0f, 60 / 128.0f,
                                     40 / 256.0f, 20 / 128.0f}));

    const zr_GfxResource& plain = *texture->images.at("plain");
    EXPECT_FALSE(plain.rotated);
    EXPECT_EQ(plain.oW, 16); // untrimmed size defaults to the packed size
    EXPECT_EQ(plain.oH, 8);
    EXPECT_EQ(texture->images.at("dup")->w, 3);
}

TEST_F(TextureAtlasTest, ListEntryRegistersTheAtlasImagesByTheirLastComponent) {
    writeSettings({{"texture_folder", "textures/"}});
    folder.write("gfx/sheet.xml", sheet);
    writeList(R"(<TEXTUREPACKER fileName="gfx/sheet.xml" loadOnStart="1"/>)");
    zr_Resource& resource = start();
    zr_TextureResource* texture = resource.findTexture("gfx/sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "sheet.png");
    EXPECT_FALSE(texture->keepCached);
    EXPECT_EQ(resource.findGfx("button.png"), texture->images.at("ui/button.png").get());
    EXPECT_EQ(resource.findGfx("plain"), texture->images.at("plain").get());
    // Only the last component is a key in the module, while the texture's own map keeps the full
    // sprite name.
    EXPECT_EQ(resource.findGfx("ui/button.png"), nullptr);
    // The three images share one texture, so there is one load.
    EXPECT_EQ(resource.getQueueSize(), 1);
    EXPECT_EQ(zr_TextureResourceLoader(texture, "textures/", "1024/").getPath(), "textures/1024/sheet.png");
}

TEST_F(TextureAtlasTest, UnusableDescriptionsGiveAnEmptyAtlas) {
    std::string deep = "<sprite n=\"a\" w=\"1\"/>";
    // Each wrapper is itself well formed and has a valid size, so only the depth of 300 can make
    // the document unusable.
    for (int i = 0; i < 300; ++i) {
        deep = "<TextureAtlas imagePath=\"s.png\" width=\"4\" height=\"4\">" + deep + "</TextureAtlas>";
    }
    // The last case points into deep, which therefore must not change from here on.
    const struct {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"missing file", nullptr},
        {"empty file", ""},
        {"malformed", "<TextureAtlas imagePath=\"s.png\" width=\"4\" height=\"4\"><sprite n=\"a\""},
        {"no atlas element", "<Atlas imagePath=\"s.png\" width=\"4\" height=\"4\"><sprite n=\"a\"/></Atlas>"},
        {"width 0", "<TextureAtlas imagePath=\"s.png\" width=\"0\" height=\"4\"><sprite n=\"a\" w=\"1\"/></TextureAtlas>"},
        {"height a word", "<TextureAtlas imagePath=\"s.png\" width=\"4\" height=\"tall\"><sprite n=\"a\"/></TextureAtlas>"},
        {"nested too deep", deep.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.path() / "art\\sheet.xml");
        if (c.text) {
            folder.write("art\\sheet.xml", c.text);
        }
        const zr_TextureAtlas atlas = loadTextureAtlas("art\\sheet.xml");
        // The directory comes from the file name alone, so it is set even without a file. The
        // backslash counts as a separator and is kept.
        EXPECT_EQ(atlas.directory, "art\\");
        // Nothing is taken over in part: the path s.png is dropped even where only the width or
        // the height is wrong.
        EXPECT_EQ(atlas.imagePath, "");
        EXPECT_EQ(atlas.width, 0);
        EXPECT_EQ(atlas.height, 0);
        EXPECT_TRUE(atlas.sprites.empty());
        std::unique_ptr<zr_TextureResource> texture(zr_TextureResource::fromAtlas(atlas));
        // Directory plus an empty image path.
        EXPECT_EQ(texture->fileName, "art\\");
        EXPECT_TRUE(texture->images.empty());
    }
}

TEST_F(TextureAtlasTest, ListEntryWithAnAbsoluteNameGivesAnEmptyAtlas) {
    writeList(R"(<TEXTUREPACKER fileName="/etc/passwd"/><GFX fileName="after.png" width="2" height="2"/>)");
    zr_Resource& resource = start();
    // With no image path the texture is registered under its directory alone.
    zr_TextureResource* texture = resource.findTexture("/etc/");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->images.empty());
    EXPECT_NE(resource.findGfx("after.png"), nullptr) << "the list reads on";
}

// The search goes below the root, here through Pack. The element's name still matters: a document
// with only an Atlas element gave nothing above.
TEST_F(TextureAtlasTest, AtlasElementMayLieDeeperInTheDocument) {
    folder.write("wrapped.xml", R"(<Pack><TextureAtlas imagePath="w.png" width="8" height="8">
        <sprite n="a" x="4" w="4" h="8"/></TextureAtlas></Pack>)");
    const zr_TextureAtlas atlas = loadTextureAtlas("wrapped.xml");
    EXPECT_EQ(atlas.imagePath, "w.png");
    EXPECT_EQ(atlas.sprites.size(), 1u);
}

} // namespace
