/*
 * Supplies attachments to the skeleton reader in tests and logs each request so that a test can
 * inspect it. The load helpers all end in loadFile, which runs the JSON reader with a fresh loader
 * and turns a failed load into an exception.
 */
#include "test_loader.h"

#include "zrspine/bounding_box_attachment.h"
#include "zrspine/clipping_attachment.h"
#include "zrspine/mesh_attachment.h"
#include "zrspine/path_attachment.h"
#include "zrspine/point_attachment.h"
#include "zrspine/region_attachment.h"
#include "zrspine/skeleton_json.h"
#include "zrspine/skin.h"

#include <stdexcept>

namespace zrspine::test {

std::unique_ptr<Attachment> TestAttachmentLoader::createAttachment(Skin& skin, AttachmentType type,
                                                                   const std::string& name, const std::string& path)
{
    // Recorded before the refusal check, so refused requests show up in calls too.
    calls.push_back({type, skin.name(), name, path});
    if (refused.count(type)) {
        setUnknownTypeError(type);
        return nullptr;
    }
    // Using find keeps the lookup from adding an entry; a path with no registered region still
    // yields an attachment, just without a region set.
    const auto region = regions.find(path);
    switch (type) {
    case AttachmentType::Region: {
        auto attachment = std::make_unique<RegionAttachment>(name);
        if (region != regions.end())
            attachment->setRegion(region->second);
        return attachment;
    }
    case AttachmentType::Mesh:
    case AttachmentType::LinkedMesh: {
        auto attachment = std::make_unique<MeshAttachment>(name);
        if (region != regions.end())
            attachment->setRegion(region->second);
        return attachment;
    }
    case AttachmentType::BoundingBox: return std::make_unique<BoundingBoxAttachment>(name);
    case AttachmentType::Path: return std::make_unique<PathAttachment>(name);
    case AttachmentType::Point: return std::make_unique<PointAttachment>(name);
    case AttachmentType::Clipping: return std::make_unique<ClippingAttachment>(name);
    }
    // Reached only by a type value that matches no case above.
    return nullptr;
}

std::string fixturePath(const std::string& name) { return std::string(ZR_TEST_FIXTURE_DIR) + "/skeleton/" + name; }

std::unique_ptr<SkeletonData> loadFile(const std::string& path)
{
    TestAttachmentLoader loader;
    SkeletonJson json(loader);
    auto data = json.readSkeletonDataFile(path);
    // Throwing here gives the test the path and the reader's own message instead of a null pointer
    // to trip over later.
    if (!data)
        throw std::runtime_error(path + " failed to load: " + json.error());
    return data;
}

std::unique_ptr<SkeletonData> loadFixture(const std::string& name) { return loadFile(fixturePath(name)); }

std::unique_ptr<SkeletonData> loadShipped(const std::string& name)
{
    return loadFile(std::string(ZR_TEST_DATA_DIR) + "/spine/" + name);
}

} // namespace zrspine::test
