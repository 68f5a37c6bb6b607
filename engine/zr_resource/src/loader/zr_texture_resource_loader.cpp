/*
 * Builds the picture's path in the constructor, decodes the file in postLoad and gives the sprite
 * to the texture in finish; until then the loader owns it and abort can drop it.
 */
#include "zr_resource/src/loader/zr_texture_resource_loader.h"

#include "zr_util/path_info.h"
#include "zr_log/zr_assert.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/sprite.h>

#include <algorithm>

zr_TextureResourceLoader::zr_TextureResourceLoader(zr_TextureResource* texture, const std::string& textureFolder,
                                                   const std::string& sizeFolder)
    : zr_IResourceLoader(texture), texture(texture),
      path(textureFolder + sizeFolder + splitPath(texture->fileName).fileName) {}

zr_TextureResourceLoader::~zr_TextureResourceLoader() = default;

void zr_TextureResourceLoader::load() {
    if (texture->sprite) {
        ZR_ASSERT("ZR_RESOURCE", false, "Already loaded file '%s'", path.c_str());
        state = Finished;
    }
}

// A path of "tex/1024/hero.png" loses its last three characters and opens "tex/1024/hero.webp"; a
// path shorter than three characters is replaced whole.
void zr_TextureResourceLoader::postLoad() {
    // The textures ship as WebP whatever the list calls them.
    path.replace(path.size() - std::min<std::size_t>(3, path.size()), std::string::npos, "webp");
    sprite.reset(); // a picture from an earlier attempt goes first
    sprite = std::make_unique<vexl::Sprite>(path, vexl::Sprite::Normal);
    sprite->setPos(0, 0);
}

void zr_TextureResourceLoader::finish() {
    if (sprite) {
        texture->sprite = std::move(sprite);
    }
}

void zr_TextureResourceLoader::abort() {
    sprite.reset();
}
