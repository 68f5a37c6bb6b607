#pragma once
// Cached drawing data of one element: textured quads grouped by texture.
#include "zrui/Types.h"

#include <vector>

namespace zrui::detail {

class FontFaceHandle;

struct GeometryBatch {
    TextureHandle texture = 0;
    const FontFaceHandle* font = nullptr; // glyph quads: the texture is the font's page
    int page = -1;
    std::vector<Vertex> vertices;
    std::vector<int> indices;
};

struct ElementGeometry {
    std::vector<GeometryBatch> batches;
};

// Appends one rectangle (vertices TL, TR, BR, BL; two triangles).
inline void AddQuad(GeometryBatch& batch, Vector2f position, Vector2f size, Vector2f uv0, Vector2f uv1) {
    const int base = static_cast<int>(batch.vertices.size());
    const Colourb white;
    batch.vertices.push_back({position, white, uv0});
    batch.vertices.push_back({{position.x + size.x, position.y}, white, {uv1.x, uv0.y}});
    batch.vertices.push_back({{position.x + size.x, position.y + size.y}, white, uv1});
    batch.vertices.push_back({{position.x, position.y + size.y}, white, {uv0.x, uv1.y}});
    for (int i : {0, 1, 2, 0, 2, 3})
        batch.indices.push_back(base + i);
}

} // namespace zrui::detail
