/*
 * Creates the attachments of a skeleton file and ties those that need one to an engine image. Each
 * request is first sorted by type, then the image is looked up by file name, and regionOf carries
 * its texture data over into the runtime's form.
 */
#include "zr_spine/src/zr_spine_attachment_loader.h"

#include "zr_resource/src/zr_resource.h"
#include "zr_resource/src/zr_resourcetypes.h"
#include "zr_util/path_info.h"

#include <zrspine/bounding_box_attachment.h>
#include <zrspine/mesh_attachment.h>
#include <zrspine/path_attachment.h>
#include <zrspine/region_attachment.h>

namespace {

// Copies the numbers once, so later changes to the image's fields do not reach the region; only
// rendererObject still leads to the image itself.
zrspine::TextureRegion regionOf(zr_GfxResource* image) {
    zrspine::TextureRegion region;
    region.rendererObject = image;
    region.u = image->uv[0]; // first corner: top-left
    region.v = image->uv[1];
    region.u2 = image->uv[4]; // third corner: bottom-right
    region.v2 = image->uv[5];
    region.rotate = image->rotated;
    region.offsetX = static_cast<float>(image->oX);
    region.offsetY = static_cast<float>(image->oY);
    region.width = static_cast<float>(image->w);
    region.height = static_cast<float>(image->h);
    region.originalWidth = static_cast<float>(image->oW);
    region.originalHeight = static_cast<float>(image->oH);
    return region;
}

} // namespace

std::unique_ptr<zrspine::Attachment> zr_SpineAttachmentLoader::createAttachment(zrspine::Skin&,
                                                                              zrspine::AttachmentType type,
                                                                              const std::string& name,
                                                                              const std::string& path) {
    using Type = zrspine::AttachmentType;
    // Handled before the lookup, since a bounding box has no image that the resource list could
    // declare.
    if (type == Type::BoundingBox) {
        return std::make_unique<zrspine::BoundingBoxAttachment>(name);
    }
    // Refused kinds leave before the lookup too, so they fail with the type error and not over a
    // missing image.
    if (type != Type::Region && type != Type::Mesh && type != Type::LinkedMesh && type != Type::Path) {
        setUnknownTypeError(type);
        return nullptr;
    }
    zr_GfxResource* image = nullptr;
    // Folders are dropped: path "hero/arm" asks for "arm.png", and an empty path with name "head"
    // for "head.png". Two images with the same file name in different folders are therefore one
    // and the same here.
    zr_Resource::instance->getGfx(splitPath(path.empty() ? name : path).fileName + ".png", image);

    switch (type) {
    case Type::Region: {
        auto region = std::make_unique<zrspine::RegionAttachment>(name);
        region->setRegion(regionOf(image));
        return region;
    }
    case Type::Mesh:
    // A linked mesh gets a region of its own here, just like a plain mesh.
    case Type::LinkedMesh: {
        auto mesh = std::make_unique<zrspine::MeshAttachment>(name);
        mesh->setRegion(regionOf(image));
        return mesh;
    }
    default: // a path: read, never drawn
        // The image was still looked up above, so a path attachment needs a declared image as
        // well.
        return std::make_unique<zrspine::PathAttachment>(name);
    }
}

std::unique_ptr<zrspine::AttachmentLoader> zr_createAttachmentLoader() {
    return std::make_unique<zr_SpineAttachmentLoader>();
}
