/*
 * Tests how the resource module picks a texture size, reads its list, and hands out and takes back
 * images and sounds by name. Most tests write settings, a list or atlas files to the fixture's
 * folder, start the module and look entries up. Others build the settings object and the module by
 * hand, to repeat the start with new input or to catch what loading the list throws. Images are
 * looked up by their last path component, textures by their whole file name, and an image points
 * to the texture that owns it. No test here runs the queue; pictures are put into textures
 * directly.
 */
#include "resource_test_support.h"

#include "image_files.h"

#include "zr_util/path_info.h"
#include "zr_resource/src/loader/zr_texture_resource_loader.h"

#include <vexl/sprite.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

using zr_test::JournalListener;

class ResourceListTest : public zr_test::ResourceFixture {
protected:
    // Gives the texture a picture as its loader would (size only: no window here).
    void deliver(zr_TextureResource* texture) {
        const std::string file = (folder.path() / "picture.webp").string();
        // 2 x 2 pixels of 4 bytes each make the 16 bytes.
        testimages::writeWebp(file, 2, 2, std::vector<unsigned char>(16, 255));
        texture->sprite = std::make_unique<vexl::Sprite>(file, vexl::Sprite::SizeOnly);
        texture->loaded = true;
    }
};

// A forced size above 0 decides alone, up to a limit of 16384. Otherwise the pixel, texture edge
// and memory figures must all reach the thresholds of a size, tried for 4096 and for 2048, and
// 1024 is what remains.
TEST_F(ResourceListTest, TextureSizeFromTheSettingsAlone) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::int32_t size;
    };
    // These sit exactly on the 4096 thresholds, and reaching them is enough. The memory threshold
    // for 2048 is stricter: a figure equal to it, 524288, still gives 1024.
    const std::map<std::string, std::string> large = {
        {"CUSTOM_PIXEL_SIZE", "2073600"}, {"CUSTOM_TEXTURE_SIZE", "4096"}, {"CUSTOM_RAM_SIZE", "1048576"}};
    // Works on a copy of the large figures with one replaced, so a smaller result can only come
    // from that one. With memory at 1048575, one below the threshold, 4096 is out and 2048 is
    // chosen.
    auto with = [&](const char* key, const char* value) {
        auto settings = large;
        settings[key] = value;
        return settings;
    };
    const Case cases[] = {
        {"no settings", {}, 1024},
        {"forced", {{"force_resolution", "512"}}, 512},
        {"forced wins over large figures", {{"force_resolution", "2048"}, {"CUSTOM_TEXTURE_SIZE", "8192"}}, 2048},
        {"every figure at its 4096 threshold", large, 4096},
        {"memory one below the 4096 threshold", with("CUSTOM_RAM_SIZE", "1048575"), 2048},
        {"memory equal to the 2048 threshold", with("CUSTOM_RAM_SIZE", "524288"), 1024},
        {"pixels below the 2048 threshold", with("CUSTOM_PIXEL_SIZE", "383999"), 1024},
        {"texture edge below the 2048 threshold", with("CUSTOM_TEXTURE_SIZE", "2047"), 1024},
        {"pixels below the 4096 threshold", with("CUSTOM_PIXEL_SIZE", "2073599"), 2048},
        {"own thresholds", {{"CUSTOM_RAM_SIZE", "600000"}, {"CUSTOM_TEXTURE_SIZE", "2048"}, {"ram4096", "500000"},
                            {"maxTextureSize4096", "2048"}}, 4096},
        {"only the texture edge given", {{"CUSTOM_TEXTURE_SIZE", "4096"}}, 1024}, // the default memory figure is small
        // A forced size is held within the textures a GL has; below 0 it is none.
        {"forced beyond any texture", {{"force_resolution", "99999999"}}, 16384},
        {"forced below nothing", {{"force_resolution", "-512"}}, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.settings);
        // The chosen size is kept for the run, so without this the first case would decide all the
        // others. The settings are written before the new zr_Persistence is made, and that before
        // the resource which uses it.
        zr_Resource::forgetTextureSize();
        zr_Persistence::instance = new zr_Persistence;
        {
            zr_Resource resource;
            EXPECT_EQ(zr_Resource::chooseTextureSize(), c.size);
            // The folder carries the same number as the size, for example "512/" for the forced
            // 512.
            EXPECT_EQ(resource.getSizeFolder(), std::to_string(c.size) + "/");
        }
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }
}

TEST_F(ResourceListTest, TextureSizeIsChosenOnceForTheRun) {
    zr_Persistence::instance = new zr_Persistence;
    EXPECT_EQ(zr_Resource::chooseTextureSize(), 1024);
    delete zr_Persistence::instance;
    writeSettings({{"force_resolution", "4096"}});
    zr_Persistence::instance = new zr_Persistence;
    // The new settings would force 4096, as the cases above show for other sizes, but the first
    // choice stands even with a new settings object.
    EXPECT_EQ(zr_Resource::chooseTextureSize(), 1024);
}

// Mixes the kinds of entry in one list, with an unknown element between them, to show that order
// does not matter and that an unknown one is passed over.
TEST_F(ResourceListTest, ReadsEveryKindOfEntry) {
    writeSettings({{"texture_folder", "textures/"}});
    folder.write("gfx/sheet.xml", R"(<TextureAtlas imagePath="sheet.png" width="64" height="32">
        <sprite n="ui/icon.png" x="0" y="0" w="16" h="16"/></TextureAtlas>)");
    writeList(R"(
        <GFX fileName="gfx/ui/button.png" width="64" height="32" rotated="1" keepCached="1"/>
        <SFX fileName="sfx/jump.ogg" type="3" loop="1" gain="0.5" pitch="1.25"/>
        <Unknown fileName="gfx/ignored.png"/>
        <SPINE fileName="spine/hero"/>
        <TEXTUREPACKER fileName="gfx/sheet.xml" keepCached="1"/>
        <SFX fileName="sfx/bark.ogg" name="woof"/>
        <SPINE fileName="spine/hero" name="villain" keepCached="1"/>
        <GFX fileName="gfx\bg\sky.png" loadOnStart="1" width="8" height="4"/>)");
    zr_Resource& resource = start();

    const zr_GfxResource* button = resource.findGfx("button.png");
    ASSERT_NE(button, nullptr);
    const zr_TextureResource* buttonTexture = resource.findTexture("gfx/ui/button.png");
    // A GFX entry makes two objects: a texture under the full file name and one image under the
    // last component. The image is held in the texture's map and points back to it.
    ASSERT_EQ(button->texture, buttonTexture);
    EXPECT_EQ(buttonTexture->name, "button.png");
    EXPECT_TRUE(buttonTexture->keepCached);
    EXPECT_EQ(buttonTexture->width, 64);
    EXPECT_EQ(buttonTexture->height, 32);
    EXPECT_EQ(buttonTexture->images.at("button.png").get(), button);
    EXPECT_EQ(button->name, "button.png");
    EXPECT_TRUE(button->rotated);
    // The single image covers its whole texture: offset 0, 0 and the size 64 x 32 from the entry,
    // which also serves as its untrimmed size.
    EXPECT_EQ((std::array{button->x, button->y, button->w, button->h, button->oX, button->oY, button->oW, button->oH}),
              (std::array{0, 0, 64, 32, 0, 0, 64, 32}));
    // Pairs of u and v for the corners (0,0), (0,1), (1,1) and (1,0). They are the plain ones
    // although the entry says rotated.
    EXPECT_EQ(button->uv, (std::array{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_FALSE(buttonTexture->sprite);
    // The path is texture folder, size folder and the texture's short name. The gfx/ui/ part of
    // the list entry does not appear in it.
    EXPECT_EQ(zr_TextureResourceLoader(resource.findTexture("gfx/ui/button.png"), resource.getTextureFolder(),
                                       resource.getSizeFolder())
                  .getPath(),
              "textures/1024/button.png");

    const zr_AudioResource* jump = resource.findSound("jump.ogg");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->fileName, "sfx/jump.ogg");
    EXPECT_EQ(jump->type, 3);
    EXPECT_TRUE(jump->loop);
    EXPECT_EQ(jump->gain, 0.5);
    EXPECT_EQ(jump->pitch, 1.25);
    const zr_AudioResource* woof = resource.findSound("woof");
    ASSERT_NE(woof, nullptr);
    EXPECT_EQ(woof->fileName, "sfx/bark.ogg");
    // The defaults for attributes that are absent: type 1, no loop, gain and pitch 1. An attribute
    // that is present but not a number gives 0 instead, see OddEntriesTakeTheirDefaults.
    EXPECT_EQ(woof->type, 1);
    EXPECT_FALSE(woof->loop);
    EXPECT_EQ(woof->gain, 1.0);
    EXPECT_EQ(woof->pitch, 1.0);
    // A name replaces the file name as the key, so the sound is no longer found by its file.
    EXPECT_EQ(resource.findSound("bark.ogg"), nullptr);

    ASSERT_NE(resource.findSpine("hero"), nullptr);
    EXPECT_EQ(resource.findSpine("hero")->fileName, "spine/hero");
    ASSERT_NE(resource.findSpine("villain"), nullptr);
    // Two entries may share one file as long as their keys differ.
    EXPECT_EQ(resource.findSpine("villain")->fileName, "spine/hero");

    // The atlas's image is found by its last path component, its texture by the file name.
    const zr_GfxResource* icon = resource.findGfx("icon.png");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, "ui/icon.png");
    // Formed from the directory of the atlas description and its imagePath: "gfx/" and
    // "sheet.png".
    EXPECT_EQ(icon->texture, resource.findTexture("gfx/sheet.png"));
    EXPECT_EQ(icon->texture->name, "sheet.png");
    EXPECT_TRUE(icon->texture->keepCached);

    EXPECT_EQ(resource.findGfx("ignored.png"), nullptr);
    // The entry is written with backslashes, and these split the path as well.
    EXPECT_NE(resource.findGfx("sky.png"), nullptr);
    EXPECT_EQ(resource.getQueueSize(), 1); // sky.png loads on start
}

TEST_F(ResourceListTest, LaterDuplicateKeyWinsWithAWarning) {
    writeList(R"(
        <GFX fileName="gfx/a/button.png" width="10"/>
        <SFX fileName="sfx/one.ogg" name="hit"/>
        <GFX fileName="gfx/b/button.png" width="20"/>
        <SFX fileName="sfx/two.ogg" name="hit"/>
        <SPINE fileName="spine/a" name="hero"/>
        <SPINE fileName="spine/b" name="hero"/>)");
    // Clashes are printed while the list is read, so the capture has to begin before start().
    testing::internal::CaptureStdout();
    zr_Resource& resource = start();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(resource.findGfx("button.png")->texture->fileName, "gfx/b/button.png");
    EXPECT_EQ(resource.findGfx("button.png")->w, 20);
    // Only the image key clashed. The textures have different full names, so the first one stays
    // registered even though button.png now leads to the second.
    EXPECT_NE(resource.findTexture("gfx/a/button.png"), nullptr);
    EXPECT_EQ(resource.findSound("hit")->fileName, "sfx/two.ogg");
    EXPECT_EQ(resource.findSpine("hero")->fileName, "spine/b");
    for (const char* key : {"button.png", "hit", "hero"}) {
        EXPECT_NE(printed.find(std::string("WARNING: Key ") + key + " already in map!"), std::string::npos) << key;
    }
}

// A list is taken whole or not at all: entries that came before the damage do not save it, and the
// message is the same for each kind of damage.
TEST_F(ResourceListTest, UnreadableListsThrowNamingTheFile) {
    const char* lists[] = {
        "",                                                         // empty
        "<Resources><GFX fileName=\"gfx/a.png\" width=\"1\"",       // truncated
        "<Resources><GFX fileName=\"gfx/a.png\"/>\n",                 // cut after a whole entry
        "<Resources><GFX fileName=\"gfx/a.png\"></Resources>",      // mismatched end tag
        "<?xml version=\"1.0\"?>\n<Resources><SFX fileName='x.ogg' <SFX/></Resources>",
        "<Assets><GFX fileName=\"gfx/a.png\"/></Assets>",                // another root names no resource
        "<?xml version=\"1.0\"?>\n<!-- <Resources/> -->",                  // no root at all
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text);
        folder.write("resources.xml", text);
        zr_Persistence::instance = new zr_Persistence;
        // Made by hand and not through start(), so that the exception comes from
        // loadResourceList() alone.
        zr_Resource resource;
        try {
            resource.loadResourceList();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Couldn't load resources.xml");
        }
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }
    // A list that does not exist fails in the same way as one that cannot be read.
    std::filesystem::remove(folder.path() / "resources.xml");
    zr_Persistence::instance = new zr_Persistence;
    zr_Resource resource;
    EXPECT_THROW(resource.loadResourceList(), std::runtime_error);
}

// Numbers are read as far as they go: "wide" gives 0, "-4px" gives -4 and "2x" gives 2. For the
// flags, words such as "yes", "on" and "true" do not count as set, while "1" does in the other
// tests.
TEST_F(ResourceListTest, OddEntriesTakeTheirDefaults) {
    writeList(R"(
        <GFX/>
        <GFX fileName="gfx/word.png" width="wide" height="-4px" rotated="yes" loadOnStart="on"/>
        <SFX fileName="sfx/odd.ogg" type="loud" gain="half" pitch="2x" loop="true"/>
        <SPINE/>
        <TEXTUREPACKER/>
        <Resources><GFX fileName="gfx/nested.png"/></Resources>)");
    zr_Resource& resource = start();

    const zr_GfxResource* word = resource.findGfx("word.png");
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->texture->width, 0);
    EXPECT_EQ(word->texture->height, -4);
    EXPECT_FALSE(word->rotated);
    // loadOnStart="on" is not "1", so word.png was not queued.
    EXPECT_EQ(resource.getQueueSize(), 0);

    const zr_AudioResource* odd = resource.findSound("odd.ogg");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->type, 0);
    EXPECT_EQ(odd->gain, 0.0);
    EXPECT_EQ(odd->pitch, 2.0);
    EXPECT_FALSE(odd->loop);

    // Entries without a file name are kept under the empty key and do not stop the list.
    EXPECT_NE(resource.findGfx(""), nullptr); // <GFX/>: empty name
    EXPECT_NE(resource.findSpine(""), nullptr);
    // Only direct children of the root are read, so the inner Resources element is skipped with
    // its entry.
    EXPECT_EQ(resource.findGfx("nested.png"), nullptr);
}

TEST_F(ResourceListTest, ShippedListLoadsWithoutClashes) {
    // Relative paths now lead to the data directory, so this test reads the real list and atlases,
    // not files it wrote itself.
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    testing::internal::CaptureStdout();
    zr_Resource& resource = start();
    const std::string printed = testing::internal::GetCapturedStdout();
    // With a clash the later entry would hide the earlier one, and code asking for that name would
    // get another picture.
    EXPECT_EQ(printed.find("already in map"), std::string::npos) << printed;
    const zr_GfxResource* dot = resource.findGfx("fx_dot.png");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->texture->width, 64);
    const zr_TextureResource* creatures = resource.findTexture("atlas/creatures.png");
    ASSERT_NE(creatures, nullptr);
    EXPECT_FALSE(creatures->images.empty());
    for (const auto& [name, image] : creatures->images) {
        // The pointers must match, not only the names: an image of the same short name from
        // elsewhere would take this one's place.
        EXPECT_EQ(resource.findGfx(splitPath(name).fileName), image.get()) << name;
    }
}

TEST_F(ResourceListTest, AMissingImageOfAnUnreadableAtlasNamesTheAtlas) {
    struct Case {
        const char* name;
        const char* atlas; // null: no such file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"truncated", "<TextureAtlas imagePath=\"creatures.png\" width=\"64\" height=\"64\"><sprite n=\"dog_leg.png\""},
        {"no atlas element", "<Atlas imagePath=\"creatures.png\" width=\"64\" height=\"64\"/>"},
        {"no size", "<TextureAtlas imagePath=\"creatures.png\"><sprite n=\"dog_leg.png\" w=\"8\" h=\"8\"/></TextureAtlas>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the description of the round before, so that the case with a null text really
        // has no file. Removing a file that is not there is no error.
        std::filesystem::remove(folder.path() / "atlas" / "creatures.xml");
        if (c.atlas) {
            folder.write("atlas/creatures.xml", c.atlas);
        }
        writeList(R"(<TEXTUREPACKER fileName="atlas/creatures.xml"/><GFX fileName="gfx/sky.png"/>)");
        testing::internal::CaptureStderr();
        zr_Resource& resource = start();
        const std::string printed = testing::internal::GetCapturedStderr();
        // An unreadable atlas does not stop the start. It is reported here, and named again when
        // an image cannot be found, since that image may have belonged to it.
        EXPECT_NE(printed.find("'atlas/creatures.xml'"), std::string::npos) << printed;

        zr_GfxResource* image = nullptr;
        try {
            resource.getGfx("dog_leg.png", image);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                         "Couldn't load gfx resource dog_leg.png (unreadable texture atlas: atlas/creatures.xml)");
        }
        // The entry after the bad atlas was still registered.
        EXPECT_TRUE(resource.getGfx("sky.png", image));
        // Each round starts the module afresh, so the old one goes first and the settings object
        // it used after it.
        module.reset();
        delete zr_Persistence::instance;
        zr_Persistence::instance = nullptr;
    }
}

TEST_F(ResourceListTest, LastReleaseUnloadsTheTextureTellingListenersInOrder) {
    writeList(R"(<GFX fileName="gfx/a.png"/><GFX fileName="gfx/b.png" keepCached="1"/>)");
    zr_Resource& resource = start();
    for (const char* name : {"a.png", "b.png"}) {
        SCOPED_TRACE(name);
        journal.clear();
        // No update() runs here and deliver() bypasses the queue, so entries of the first round
        // may still be waiting. Only the growth by one is compared.
        const int queued = resource.getQueueSize();
        zr_GfxResource* image = nullptr;
        ASSERT_TRUE(resource.getGfx(name, image));
        zr_GfxResource* again = nullptr;
        ASSERT_TRUE(resource.getGfx(name, again));
        EXPECT_EQ(again, image);
        EXPECT_EQ(resource.getQueueSize(), queued + 1); // one load for both requests
        zr_TextureResource* texture = image->texture;
        // Each request counts on the image and on its texture, and each release takes one off
        // both.
        EXPECT_EQ(texture->getReferences(), 2);
        EXPECT_EQ(image->getReferences(), 2);

        // Without a picture in place there would be nothing for the last release to unload.
        deliver(texture);
        JournalListener first(journal, "first"), second(journal, "second");
        zr_Resource::addCallback(texture, &first);
        zr_Resource::addCallback(texture, &second);
        // Brings the count from 2 to 1, so the picture has to stay.
        zr_Resource::releaseGfx(image);
        EXPECT_TRUE(texture->sprite);
        zr_Resource::releaseGfx(image);
        EXPECT_EQ(texture->getReferences(), 0);
        EXPECT_EQ(image->getReferences(), 0);
        // keepCached holds the picture at a count of 0. The listeners have then heard only the
        // loaded call that addCallback() makes for a loaded texture.
        if (texture->keepCached) {
            EXPECT_TRUE(texture->sprite);
            EXPECT_TRUE(texture->loaded);
            EXPECT_EQ(journal, (std::vector<std::string>{"first.loaded b.png", "second.loaded b.png"}));
        } else {
            // All listeners hear unload before the first one hears unloaded. They are told in the
            // order in which they were added.
            EXPECT_FALSE(texture->sprite);
            EXPECT_FALSE(texture->loaded);
            EXPECT_EQ(journal, (std::vector<std::string>{"first.loaded a.png", "second.loaded a.png",
                                                         "first.unload a.png", "second.unload a.png",
                                                         "first.unloaded a.png", "second.unloaded a.png"}));
        }
        // The listeners belong to this round, while the texture stays and would keep their
        // addresses.
        zr_Resource::removeCallback(texture, &first);
        zr_Resource::removeCallback(texture, &second);
    }
}

TEST_F(ResourceListTest, ReleasingTooOftenWarnsAndKeepsTheTexture) {
    writeList(R"(<GFX fileName="gfx/a.png"/>)");
    zr_Resource& resource = start();
    zr_GfxResource* image = resource.findGfx("a.png");
    // Gives the texture a picture that a wrong release could drop. No request was made, so the
    // count is still 0.
    deliver(image->texture);
    // A null image is accepted and does nothing. It comes before the capture, so only the next
    // call can supply the warning.
    zr_Resource::releaseGfx(nullptr);
    testing::internal::CaptureStdout();
    zr_Resource::releaseGfx(image);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Reference counter has invalid value -1"),
              std::string::npos);
    // Unloading happens when the count arrives at 0, not when it falls below.
    EXPECT_TRUE(image->texture->sprite);
}

TEST_F(ResourceListTest, UnknownNamesThrowNamingThemAndListingTheKnownSounds) {
    writeList(R"(<SFX fileName="sfx/zeta.ogg"/><SFX fileName="sfx/alpha.ogg"/><SFX fileName="sfx/mid.ogg" name="Mid"/>)");
    zr_Resource& resource = start();

    zr_GfxResource stale;
    // Starts out non-null, so the check for null below proves that a failed lookup clears the
    // caller's pointer.
    zr_GfxResource* image = &stale;
    try {
        resource.getGfx("nope.png", image);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Couldn't load gfx resource nope.png");
    }
    EXPECT_EQ(image, nullptr);

    zr_AudioResource* sound = nullptr;
    std::ostringstream expected;
    expected << "Couldn't find 'boom' in audio resources:\n";
    for (const char* name : {"Mid", "alpha.ogg", "zeta.ogg"}) { // byte order: capitals first
        // The message lists the sounds by key, so mid.ogg appears as Mid, with the address of its
        // entry as a stream prints a pointer.
        expected << '\t' << name << " (" << static_cast<const void*>(resource.findSound(name)) << ")\n";
    }
    try {
        resource.getSound("boom", sound);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), expected.str());
    }

    zr_SpineResource staleSkeleton;
    zr_SpineResource* skeleton = &staleSkeleton;
    testing::internal::CaptureStdout();
    // Unlike images and sounds, an unknown skeleton does not throw. The caller gets false, a
    // printed message and a null pointer.
    EXPECT_FALSE(resource.getSpine("ghost", skeleton));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Couldn't load spine resource ghost"), std::string::npos);
    EXPECT_EQ(skeleton, nullptr);
}

} // namespace
