#pragma once

#include "zrspine/attachment_loader.h"
#include "zrspine/skeleton_data.h"
#include "zrspine/texture_region.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zrspine::test {

// Makes every kind of attachment; regions get the texture region registered under their path.
class TestAttachmentLoader : public AttachmentLoader {
public:
    struct Call {
        AttachmentType type;
        std::string skin, name, path;
    };

    std::map<std::string, TextureRegion> regions;
    std::set<AttachmentType> refused; // kinds answered with the unknown-type error
    std::vector<Call> calls;

    std::unique_ptr<Attachment> createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                                 const std::string& path) override;
};

std::string fixturePath(const std::string& name);

// Reads a skeleton file with a default test loader; throws when it does not load.
std::unique_ptr<SkeletonData> loadFile(const std::string& path);
std::unique_ptr<SkeletonData> loadFixture(const std::string& name);
// One of the game's own skeletons, under data/spine.
std::unique_ptr<SkeletonData> loadShipped(const std::string& name);

} // namespace zrspine::test
