#pragma once

#include "zr_resource/src/loader/zr_iresource_loader.h"

#include <functional>
#include <memory>
#include <string>

struct zr_SpineResource;

namespace zrspine {
class AttachmentLoader;
class SkeletonData;
}

// Loads a skeleton from fileName + ".json" through the skeleton runtime.
class zr_SpineResourceLoader : public zr_IResourceLoader {
public:
    // Makes the attachment loader that gives the skeleton's attachments their images.
    using AttachmentLoaderFactory = std::function<std::unique_ptr<zrspine::AttachmentLoader>()>;

    explicit zr_SpineResourceLoader(zr_SpineResource* skeleton);
    ~zr_SpineResourceLoader() override;

    // A skeleton that has its data already finishes without loading.
    void load() override;
    // Reads the file; throws std::runtime_error "Could not parse JSON <jsonPath>"
    // when it cannot be read or parsed.
    void postLoad() override;
    // Hands the data to the skeleton record.
    void finish() override;

    const std::string& getJsonPath() const { return jsonPath; }

    // Installed by the skeleton module. Until one is installed, a skeleton with
    // attachments cannot be read (the load fails naming the attachment).
    static void setAttachmentLoaderFactory(AttachmentLoaderFactory factory);

private:
    std::unique_ptr<zrspine::SkeletonData> skeletonData;
    zr_SpineResource* skeleton;
    std::string jsonPath;
};
