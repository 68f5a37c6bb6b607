#pragma once

#include "zrspine/attachment.h"
#include "zrspine/color.h"
#include "zrspine/texture_region.h"

#include <array>
#include <cstddef>

namespace zrspine {

class Bone;

// A textured rectangle placed in its bone's space. Corners are numbered bottom-left, top-left, top-right,
// bottom-right (y up), in world vertices and texture coordinates alike.
class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string name) : Attachment(std::move(name), AttachmentType::Region) {}

    std::string path;
    float x = 0.0f, y = 0.0f;           // centre in the bone's space
    float rotation = 0.0f;              // degrees
    float scaleX = 1.0f, scaleY = 1.0f;
    float width = 0.0f, height = 0.0f;  // untrimmed size in skeleton units
    Color color;

    // Takes the picture's place in its page and sets the texture coordinates.
    void setRegion(const TextureRegion& region);
    const TextureRegion& region() const { return region_; }
    void* rendererObject() const { return region_.rendererObject; }

    // Recomputes the corner offsets after the placement fields changed.
    void updateOffset();

    // Writes the four corners (8 floats) at out[offset], out[offset + stride], ...
    void computeWorldVertices(const Bone& bone, float* out, std::size_t offset, std::size_t stride) const;

    const std::array<float, 8>& uvs() const { return uvs_; }
    const std::array<float, 8>& offsets() const { return offset_; }

private:
    TextureRegion region_;
    std::array<float, 8> uvs_{0, 1, 0, 0, 1, 0, 1, 1};
    std::array<float, 8> offset_{};
};

} // namespace zrspine
