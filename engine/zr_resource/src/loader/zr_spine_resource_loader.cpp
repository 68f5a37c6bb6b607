/*
 * Turns a skeleton's JSON file into runtime data and hands it to the skeleton record. load only
 * checks for data already present, postLoad parses into the loader's own pointer and finish moves
 * the result over, so a failed parse leaves the record untouched. The installed factory is shared
 * by all loaders and asked for a new attachment loader at each parse.
 */
#include "zr_resource/src/loader/zr_spine_resource_loader.h"

#include "zr_log/zr_assert.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <zrspine/attachment_loader.h>
#include <zrspine/skeleton_data.h>
#include <zrspine/skeleton_json.h>

#include <stdexcept>

namespace {

// Stands until the skeleton module installs the real loader: an attachment
// needs an image, which only that module gives it, so reading one stops the load.
class MissingAttachmentLoader : public zrspine::AttachmentLoader {
public:
    std::unique_ptr<zrspine::Attachment> createAttachment(zrspine::Skin&, zrspine::AttachmentType,
                                                          const std::string& name, const std::string&) override {
        throw std::runtime_error("No attachment loader for attachment '" + name + "'");
    }
};

zr_SpineResourceLoader::AttachmentLoaderFactory& factory() {
    // Made at the first call, so a factory can be installed during static initialisation too.
    static zr_SpineResourceLoader::AttachmentLoaderFactory current;
    return current;
}

} // namespace

zr_SpineResourceLoader::zr_SpineResourceLoader(zr_SpineResource* skeleton)
    : zr_IResourceLoader(skeleton), skeleton(skeleton), jsonPath(skeleton->fileName + ".json") {}

zr_SpineResourceLoader::~zr_SpineResourceLoader() = default;

void zr_SpineResourceLoader::load() {
    if (skeleton->skeletonData) {
        ZR_ASSERT("ZR_RESOURCE", false, "Already loaded file '%s'", jsonPath.c_str());
        // Skips postLoad and finish, which would replace data the record already has.
        state = Finished;
    }
}

void zr_SpineResourceLoader::postLoad() {
    // Declared before json, which is built on it, so that it is destroyed later.
    std::unique_ptr<zrspine::AttachmentLoader> attachments =
        factory() ? factory()() : std::make_unique<MissingAttachmentLoader>();
    zrspine::SkeletonJson json(*attachments);
    skeletonData = json.readSkeletonDataFile(jsonPath);
    if (!skeletonData) {
        state = Failed;
        throw std::runtime_error("Could not parse JSON " + jsonPath);
    }
}

void zr_SpineResourceLoader::finish() {
    skeleton->skeletonData = std::move(skeletonData);
}

void zr_SpineResourceLoader::setAttachmentLoaderFactory(AttachmentLoaderFactory replacement) {
    factory() = std::move(replacement);
}
