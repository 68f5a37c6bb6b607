#pragma once

#include "zrspine/color.h"
#include "zrspine/texture_region.h"
#include "zrspine/vertex_attachment.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zrspine {

// A textured triangle mesh. A linked mesh shares the geometry of its parent mesh.
class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string name) : VertexAttachment(std::move(name), AttachmentType::Mesh) {}

    std::string path;
    Color color;
    std::vector<float> regionUVs;           // u, v per vertex in 0..1 of the picture
    std::vector<std::uint16_t> triangles;   // vertex indices, three per triangle
    int hullLength = 0;                     // floats of the outline vertices
    std::vector<std::uint16_t> edges;
    float width = 0.0f, height = 0.0f;

    void setRegion(const TextureRegion& region);
    const TextureRegion& region() const { return region_; }
    void* rendererObject() const { return region_.rendererObject; }

    // Texture coordinates in the page, u, v per vertex; valid after updateUVs.
    const std::vector<float>& uvs() const { return uvs_; }
    void updateUVs();

    // Shares the parent's geometry (a linked mesh); null makes the mesh stand alone again.
    void setParentMesh(const MeshAttachment* parent);
    const MeshAttachment* parentMesh() const { return parent_; }

private:
    TextureRegion region_;
    std::vector<float> uvs_;
    const MeshAttachment* parent_ = nullptr;
};

} // namespace zrspine
