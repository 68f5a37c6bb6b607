#pragma once

#include <cstdint>
#include <map>
#include <string>

// One packed image of a texture atlas.
struct zr_AtlasSprite {
    std::string name;
    std::int32_t x = 0, y = 0;   // top-left corner in the texture
    std::int32_t oX = 0, oY = 0; // offset of the trimmed rectangle in the untrimmed picture
    std::int32_t oW = 0, oH = 0; // untrimmed size; 0 when not given
    std::int32_t w = 0, h = 0;   // size in the texture
    bool rotated = false;
};

// A texture atlas description ("TextureAtlas" with "sprite" children), read
// whole and handed to zr_TextureResource::fromAtlas.
struct zr_TextureAtlas {
    std::string imagePath;  // the texture file, relative to the description's folder
    std::string directory;  // the description's folder, with its separator; empty when none
    std::int32_t width = 0; // declared texture size in pixels
    std::int32_t height = 0;
    std::map<std::string, zr_AtlasSprite> sprites; // by name; a later duplicate wins
};

// Reads a description. An unreadable or malformed file, one without a
// "TextureAtlas" element, or one declaring a width or height of 0 gives an
// atlas without image path, size or sprites (and a line on standard error).
zr_TextureAtlas loadTextureAtlas(const std::string& path);
