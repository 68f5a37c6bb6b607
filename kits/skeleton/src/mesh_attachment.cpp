/*
 * Maps a mesh's texture coordinates into its atlas region and lets a mesh take its geometry from a
 * parent mesh. Run updateUVs after changing the region, regionUVs or the parent, since neither
 * setter refreshes the mapped coordinates.
 */
#include "zrspine/mesh_attachment.h"

namespace zrspine {

void MeshAttachment::setRegion(const TextureRegion& region) { region_ = region; }

void MeshAttachment::updateUVs()
{
    const std::vector<float>& source = regionUVs;
    uvs_.resize(source.size());
    const float u = region_.u, v = region_.v;
    const float width = region_.u2 - region_.u, height = region_.v2 - region_.v;
    for (std::size_t i = 0; i + 1 < source.size(); i += 2) {
        if (region_.rotate) { // turned clockwise: the picture's x runs down the page, its y runs leftwards
            // A source point (0.25, 0) lands at the region's right edge, a quarter of the way
            // down.
            uvs_[i] = u + (1.0f - source[i + 1]) * width;
            uvs_[i + 1] = v + source[i] * height;
        } else {
            uvs_[i] = u + source[i] * width;
            uvs_[i + 1] = v + source[i + 1] * height;
        }
    }
}

void MeshAttachment::setParentMesh(const MeshAttachment* parent)
{
    parent_ = parent;
    // Null only drops the link; geometry copied earlier stays.
    if (!parent)
        return;
    bones = parent->bones;
    vertices = parent->vertices;
    worldVerticesLength = parent->worldVerticesLength;
    regionUVs = parent->regionUVs;
    triangles = parent->triangles;
    hullLength = parent->hullLength;
    edges = parent->edges;
    width = parent->width;
    height = parent->height;
}

} // namespace zrspine
