/*
 * Turns a parsed atlas description into a texture record that owns one image record per sprite,
 * each with its pixel rectangle and ready texture coordinates.
 */
#include "zr_resource/src/zr_resourcetypes.h"

#include "zr_resource/src/zr_texture_atlas.h"

#include <vexl/sprite.h>
#include <zrspine/skeleton_data.h>

// The constructors and destructors stand here because their unique_ptr members need the complete
// vexl::Sprite and SkeletonData types.
zr_TextureResource::zr_TextureResource() = default;
zr_TextureResource::~zr_TextureResource() = default;

zr_TextureResource* zr_TextureResource::fromAtlas(const zr_TextureAtlas& atlas) {
    auto* texture = new zr_TextureResource;
    texture->fileName = atlas.directory + atlas.imagePath;
    texture->width = atlas.width;
    texture->height = atlas.height;
    const auto width = static_cast<float>(atlas.width);
    const auto height = static_cast<float>(atlas.height);
    for (const auto& [name, sprite] : atlas.sprites) {
        auto image = std::make_unique<zr_GfxResource>();
        image->name = sprite.name;
        image->x = sprite.x;
        image->y = sprite.y;
        image->w = sprite.w;
        image->h = sprite.h;
        image->oX = sprite.oX;
        image->oY = sprite.oY;
        // An untrimmed size of 0 means not given, so the packed size stands in: oW = 0 with w = 40
        // gives 40.
        image->oW = sprite.oW != 0 ? sprite.oW : sprite.w;
        image->oH = sprite.oH != 0 ? sprite.oH : sprite.h;
        image->rotated = sprite.rotated;
        image->texture = texture;
        const float left = static_cast<float>(sprite.x) / width;
        const float top = static_cast<float>(sprite.y) / height;
        // Summed in 64 bits so that x + w cannot overflow. With x = 64, w = 32 and width 256, left
        // is 0.25 and right 0.375.
        const float right = static_cast<float>(std::int64_t{sprite.x} + sprite.w) / width;
        const float bottom = static_cast<float>(std::int64_t{sprite.y} + sprite.h) / height;
        image->uv = {left, top, left, bottom, right, bottom, right, top};
        texture->images[sprite.name] = std::move(image);
    }
    return texture;
}

zr_SpineResource::zr_SpineResource() = default;
zr_SpineResource::~zr_SpineResource() = default;
