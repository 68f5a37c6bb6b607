/*
 * Loads real textures through the resource module into a window and checks the files chosen, the
 * order of events and the queue. A request puts an image's texture in the queue, and each update
 * does one step: the first announces the load, the second delivers the picture or reports failure.
 * Listeners write what they hear into the shared journal, which the tests compare as a whole.
 */
#include "resource_test_support.h"

#include "image_files.h"

#include "zr_resource/src/loader/zr_texture_resource_loader.h"

#include <vexl/sprite.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using zr_test::JournalListener;

class TextureLoadTest : public zr_test::ResourceFixture {
protected:
    TextureLoadTest() {
        vexl::showWindow("resources", 320, 180, false, {16, 9}, {16, 9});
        // Settings, list and pictures must all be on disk before start, which loads the list.
        writeSettings({{"texture_folder", "textures/"}});
        writeList(R"(<GFX fileName="gfx/a.png" width="2" height="2"/><GFX fileName="gfx/ui/b.png"/>
                     <GFX fileName="tile"/><GFX fileName="gfx/missing.png"/>)");
        // Pictures for a.png, gfx/ui/b.png and tile, in that order: the list's folders are
        // dropped, and tile, having no extension, is found as twebp.webp. Nothing is written for
        // missing.png.
        for (const char* file : {"textures/1024/a.webp", "textures/1024/b.webp", "textures/1024/twebp.webp"}) {
            writePicture(file);
        }
        start();
    }
    ~TextureLoadTest() override {
        // The base destructor resets the module too, but runs after this body, when the window is
        // already gone.
        module.reset();
        vexl::destroyWindow();
    }

    void writePicture(const std::string& file) const {
        folder.write(file, "");
        // 2 x 2 pixels of four bytes each make the 16 bytes.
        testimages::writeWebp((folder.path() / file).string(), 2, 2, std::vector<unsigned char>(16, 255));
    }
    zr_GfxResource* request(const char* name, JournalListener* listener = nullptr) {
        zr_GfxResource* image = nullptr;
        EXPECT_TRUE(module->getGfx(name, image));
        // The listener goes on the texture, not the image. Adding it after the request is early
        // enough, since the start is announced only in the next update.
        zr_Resource::addCallback(image->texture, listener);
        return image;
    }
};

TEST_F(TextureLoadTest, TexturesLoadInRequestOrderFromTheSizeFolderAsWebp) {
    JournalListener listener(journal, "l");
    zr_GfxResource* a = request("a.png", &listener);
    zr_GfxResource* b = request("b.png", &listener);
    zr_GfxResource* tile = request("tile", &listener);

    // Two steps for each texture, and the size falls only after the second; the closing 0 is the
    // step on the empty queue.
    EXPECT_EQ(drain(), (std::vector<int>{3, 3, 2, 2, 1, 1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a.png", "l.loaded a.png", "l.started b.png",
                                                 "l.loaded b.png", "l.started tile", "l.loaded tile"}));
    for (zr_GfxResource* image : {a, b, tile}) {
        EXPECT_TRUE(image->texture->loaded);
        ASSERT_TRUE(image->texture->sprite);
        EXPECT_EQ(image->texture->sprite->getWidth(), 2);
        EXPECT_FALSE(image->loaded); // images never are
    }
}

TEST_F(TextureLoadTest, PictureArrivesInTheSecondStep) {
    zr_GfxResource* a = request("a.png");
    // Built only to check the path; the module's own updates do the loading below.
    zr_TextureResourceLoader loader(a->texture, "textures/", "1024/");
    loader.postLoad();
    EXPECT_EQ(loader.getPath(), "textures/1024/a.webp");
    module->update();
    EXPECT_FALSE(a->texture->sprite);
    module->update();
    EXPECT_TRUE(a->texture->sprite);
}

TEST_F(TextureLoadTest, MissingFileThrowsThenFails) {
    JournalListener listener(journal, "l");
    zr_GfxResource* missing = request("missing.png", &listener);
    request("a.png");
    try {
        module->update();
        // Reached only when update did not throw.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("textures/1024/missing.webp"), std::string::npos) << error.what();
    }
    // The error leaves the entry in the queue; this second step reports the failure and removes
    // it, so a.png can load afterwards.
    module->update();
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started missing.png", "l.failed missing.png"}));
    EXPECT_FALSE(missing->texture->loaded);
    EXPECT_FALSE(missing->texture->sprite);
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
}

TEST_F(TextureLoadTest, ReleasedTextureLoadsAgainOnTheNextRequest) {
    JournalListener listener(journal, "l");
    zr_GfxResource* a = request("a.png", &listener);
    drain();
    zr_Resource::releaseGfx(a);
    EXPECT_FALSE(a->texture->sprite);
    // The same image record comes back and its texture is queued again. No listener is passed this
    // time; the one added first hears both loads.
    EXPECT_EQ(request("a.png"), a);
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(a->texture->sprite);
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a.png", "l.loaded a.png", "l.unload a.png",
                                                 "l.unloaded a.png", "l.started a.png", "l.loaded a.png"}));
}

TEST_F(TextureLoadTest, TextureWithItsPictureFinishesWithoutLoading) {
    JournalListener listener(journal, "l");
    zr_GfxResource* a = request("a.png", &listener);
    // Given while the texture is still queued: loading takes its two steps and tells the listener
    // as usual, but keeps this picture.
    a->texture->sprite = std::make_unique<vexl::Sprite>("textures/1024/b.webp");
    const vexl::Sprite* picture = a->texture->sprite.get();
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(a->texture->sprite.get(), picture);
    EXPECT_TRUE(a->texture->loaded);
    EXPECT_EQ(journal, (std::vector<std::string>{"l.started a.png", "l.loaded a.png"}));

    // A reload drops the picture at once, even one that was set by hand, and queues the texture
    // again.
    module->reloadTexture(a->texture);
    EXPECT_FALSE(a->texture->sprite);
    EXPECT_EQ(drain(), (std::vector<int>{1, 1, 0}));
    EXPECT_NE(a->texture->sprite.get(), nullptr);
}

TEST_F(TextureLoadTest, ShutDownMidLoadDropsThePictureAndTellsNobody) {
    JournalListener listener(journal, "l");
    request("a.png", &listener);
    // One step only, so the load has started but its picture has not arrived.
    module->update();
    // Removes the started entry, so that whatever is in the journal afterwards comes from the
    // shutdown.
    journal.clear();
    module.reset();
    EXPECT_TRUE(journal.empty());
}

} // namespace
