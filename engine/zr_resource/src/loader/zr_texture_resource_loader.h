#pragma once

#include "zr_resource/src/loader/zr_iresource_loader.h"

#include <memory>
#include <string>

struct zr_TextureResource;

namespace vexl {
class Sprite;
}

// Loads a texture's picture: textureFolder + sizeFolder + the file's own name,
// its last three characters replaced by "webp".
class zr_TextureResourceLoader : public zr_IResourceLoader {
public:
    zr_TextureResourceLoader(zr_TextureResource* texture, const std::string& textureFolder,
                             const std::string& sizeFolder);
    ~zr_TextureResourceLoader() override;

    // A texture that has its picture already finishes without loading.
    void load() override;
    // Decodes the picture; a missing or unreadable file throws the framework's error.
    void postLoad() override;
    // Hands the picture to the texture.
    void finish() override;
    void abort() override;

    const std::string& getPath() const { return path; }

private:
    std::unique_ptr<vexl::Sprite> sprite;
    zr_TextureResource* texture;
    std::string path;
};
