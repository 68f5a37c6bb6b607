#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class zr_ResourceCallbackInterface;
struct zr_GfxResource;
struct zr_TextureAtlas;

namespace vexl {
class Sprite;
}
namespace zrspine {
class SkeletonData;
}

// The resource records. The resource manager (or an atlas) creates every
// record and owns it; users keep plain pointers and never free one.

// What every record has: its key, its users and its listeners.
struct zr_BaseResource {
    std::string name;                                      // key under which the record is found
    double gain = 1.0;                                     // sounds only
    double pitch = 1.0;                                    // sounds only
    std::int32_t references = 0;                           // users holding the resource
    std::vector<zr_ResourceCallbackInterface*> callbacks;  // in the order added, each once; not owned
    bool loaded = false;                                   // the loader delivered the data (textures, skeletons)

    std::int32_t getReferences() const { return references; }
};

// One texture file and the images cut from it.
struct zr_TextureResource : zr_BaseResource {
    zr_TextureResource();
    ~zr_TextureResource();
    zr_TextureResource(const zr_TextureResource&) = delete;
    zr_TextureResource& operator=(const zr_TextureResource&) = delete;

    // A new texture with one image per packed sprite of the atlas; the caller owns it.
    static zr_TextureResource* fromAtlas(const zr_TextureAtlas& atlas);

    std::string fileName;                  // as the list or atlas names it; the manager's key
    std::unique_ptr<vexl::Sprite> sprite;  // the picture; null while unloaded
    std::int32_t width = 0;                // declared size in pixels; texture coordinates use it
    std::int32_t height = 0;
    std::map<std::string, std::unique_ptr<zr_GfxResource>> images; // owned, by full image name
    bool keepCached = false;               // stays loaded when the last reference goes
};

// One image: a rectangle of a texture.
struct zr_GfxResource : zr_BaseResource {
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // rectangle in the texture, pixels
    std::int32_t oX = 0, oY = 0;              // offset of the rectangle in the untrimmed picture
    std::int32_t oW = 0, oH = 0;              // size of the untrimmed picture
    bool rotated = false;                     // stored rotated in the texture; uv does not turn
    // Texture coordinates of the corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) as u, v pairs.
    std::array<float, 8> uv{};
    zr_TextureResource* texture = nullptr;    // the owner
};

// One skeleton file (fileName + ".json").
struct zr_SpineResource : zr_BaseResource {
    zr_SpineResource();
    ~zr_SpineResource();
    zr_SpineResource(const zr_SpineResource&) = delete;
    zr_SpineResource& operator=(const zr_SpineResource&) = delete;

    std::string fileName;
    std::unique_ptr<zrspine::SkeletonData> skeletonData; // null while unloaded
};

// One sound. The framework caches the decoded file by its name, so the record
// holds no data of its own.
struct zr_AudioResource : zr_BaseResource {
    std::string fileName;           // as handed to the framework
    bool loop = false;
    std::int32_t type = 1;          // kept for the game; the engine reads nothing of it
    std::uint32_t limitCounter = 0; // compared with a play limit by the sound manager
};
