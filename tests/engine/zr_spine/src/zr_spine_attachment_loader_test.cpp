/*
 * Checks how attachments named in a skeleton file get their picture from the texture atlas. The
 * fixture declares the critter atlas, and the tests ask the loader directly for single attachments
 * by type and path, without reading a skeleton. They compare the picture handed over, the place it
 * takes in its page and the reference count, then the two ways a request can fail: an unsupported
 * type returns null and sets the loader's error text, while an undeclared image throws.
 */
#include "spine_fixture.h"

#include "zr_resource/src/zr_resourcetypes.h"
#include "zr_spine/src/zr_spine_attachment_loader.h"

#include <zrspine/mesh_attachment.h>
#include <zrspine/region_attachment.h>
#include <zrspine/skin.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using zrspine::AttachmentType;

class AttachmentLoaderTest : public zr_test::SpineFixture {
protected:
    std::unique_ptr<zrspine::Attachment> create(AttachmentType type, const std::string& name,
                                                const std::string& path) {
        return loader->createAttachment(skin, type, name, path);
    }

    // Base constructors run before members are initialised, so the resource list is already loaded
    // when the loader is made.
    std::unique_ptr<zrspine::AttachmentLoader> loader = zr_createAttachmentLoader();
    zrspine::Skin skin{"default"};
};

// Folders are cut off at either kind of slash and ".png" is added, so "parts/deep/head_alt" asks
// for "head_alt.png". The atlas therefore needs image names that are unique without their folders.
TEST_F(AttachmentLoaderTest, ImagesAreFoundByTheLastPathComponent) {
    struct Case {
        AttachmentType type;
        std::string path;
        std::string image;
    };
    const std::vector<Case> cases = {
        {AttachmentType::Region, "head", "head.png"},
        {AttachmentType::Region, "parts/deep/head_alt", "head_alt.png"},
        {AttachmentType::Mesh, "parts\\tail", "tail.png"},
        {AttachmentType::LinkedMesh, "tail", "tail.png"},
        {AttachmentType::Path, "body", "body.png"}, // read, never drawn, yet it takes an image
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        zr_GfxResource* image = zr_Resource::instance->findGfx(test.image);
        // Compared with the count just before the call, not with a fixed number, because
        // "tail.png" is used by two of the cases.
        const std::int32_t references = image->references;
        std::unique_ptr<zrspine::Attachment> attachment = create(test.type, "a", test.path);
        ASSERT_NE(attachment, nullptr);
        EXPECT_EQ(attachment->name(), "a");
        EXPECT_EQ(image->references, references + 1);
        void* picture = nullptr;
        if (auto* region = dynamic_cast<zrspine::RegionAttachment*>(attachment.get())) {
            picture = region->rendererObject();
        } else if (auto* mesh = dynamic_cast<zrspine::MeshAttachment*>(attachment.get())) {
            picture = mesh->rendererObject();
        } else {
            picture = image; // a path keeps no picture
        }
        EXPECT_EQ(picture, image);
    }
}

TEST_F(AttachmentLoaderTest, RegionsAndMeshesTakeTheImagesPlaceInItsPage) {
    const zr_GfxResource& tail = *zr_Resource::instance->findGfx("tail.png");
    for (AttachmentType type : {AttachmentType::Region, AttachmentType::Mesh}) {
        std::unique_ptr<zrspine::Attachment> attachment = create(type, "tail", "tail");
        const zrspine::TextureRegion& region =
            type == AttachmentType::Region ? static_cast<zrspine::RegionAttachment&>(*attachment).region()
                                           : static_cast<zrspine::MeshAttachment&>(*attachment).region();
        // Entries 0 and 1 of uv are one corner and entries 4 and 5 the opposite one. The second
        // comparison uses literal numbers, so an error shared by the atlas reader and the loader
        // would still show.
        EXPECT_EQ((std::array{region.u, region.v, region.u2, region.v2}),
                  (std::array{tail.uv[0], tail.uv[1], tail.uv[4], tail.uv[5]}));
        EXPECT_EQ((std::array{region.u, region.v, region.u2, region.v2}),
                  (std::array{0.0f, 0.5f, 0.25f, 1.0f}));
        // The image was trimmed from 20 by 18 to 16 by 16: 2 + 16 + 2 = 20 across and 1 + 16 + 1 =
        // 18 down. The original size has to be kept, or the trimmed picture would be stretched or
        // shifted on its bone.
        EXPECT_EQ((std::array{region.offsetX, region.offsetY, region.width, region.height, region.originalWidth,
                              region.originalHeight}),
                  (std::array{2.0f, 1.0f, 16.0f, 16.0f, 20.0f, 18.0f}));
        EXPECT_FALSE(region.rotate);
    }
}

TEST_F(AttachmentLoaderTest, BoundingBoxesNeedNoImageAndOtherKindsAreRefused) {
    std::unique_ptr<zrspine::Attachment> box = create(AttachmentType::BoundingBox, "nowhere", "nowhere");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type(), AttachmentType::BoundingBox);
    EXPECT_EQ(loader->error(), "");

    for (AttachmentType type : {AttachmentType::Point, AttachmentType::Clipping}) {
        // Clears the text left by the previous type, so the comparison below sees the message of
        // this request.
        loader->clearError();
        EXPECT_EQ(create(type, "head", "head"), nullptr);
        EXPECT_EQ(loader->error(), std::string("Unknown attachment type: ") + zrspine::attachmentTypeName(type));
    }
    EXPECT_EQ(zr_Resource::instance->findGfx("head.png")->references, 0); // refused before any lookup
}

TEST_F(AttachmentLoaderTest, AnUndeclaredImageEndsTheReading) {
    try {
        create(AttachmentType::Region, "eye", "face/eye");
        // FAIL leaves the test at once, so a loader that returned normally cannot pass unnoticed.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Couldn't load gfx resource eye.png");
    }
}

} // namespace
