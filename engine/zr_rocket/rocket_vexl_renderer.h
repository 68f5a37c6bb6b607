#pragma once

#include "vexl/vec2.h"
#include "zrui/Interfaces.h"

#include <memory>
#include <vector>

namespace vexl {
class Sprite;
}

// Draws the UI library's geometry with framework sprites under the framework's
// modelview matrix, and makes its textures: uncompressed TGA files through our
// own reader, every other image name as the WebP file of the same stem through
// the framework, and pixel blocks built in memory. A texture handle is the
// address of a sprite the renderer owns until the library releases it or the
// renderer is destroyed.
class RocketVEXLRenderer : public zrui::RenderInterface {
public:
    // Where one textured rectangle goes: translate by translation, then by
    // corner (virtual units), scale by (scaleX, scaleY) and draw the texture
    // part from start to end (fractions of the image) at the origin.
    struct QuadPlacement {
        zrui::Vector2f translation;
        zrui::Vector2f corner;
        float scaleX;
        float scaleY;
        vexl::Vec2 start;
        vexl::Vec2 end;
    };

    RocketVEXLRenderer();
    ~RocketVEXLRenderer() override;
    RocketVEXLRenderer(const RocketVEXLRenderer&) = delete;
    RocketVEXLRenderer& operator=(const RocketVEXLRenderer&) = delete;

    // Each group of four vertices (TL, TR, BR, BL) is one sprite draw covering
    // TL to BR; vertex colours and indices are ignored, a null texture draws
    // nothing and a last group of fewer than four vertices is dropped.
    void RenderGeometry(zrui::Vertex* vertices, int num_vertices, int* indices, int num_indices,
                        zrui::TextureHandle texture, const zrui::Vector2f& translation) override;
    // The UI is never clipped.
    void EnableScissorRegion(bool enable) override;
    void SetScissorRegion(int x, int y, int width, int height) override;
    // ".tga" (case-sensitive) through the TGA reader and GenerateTexture; any
    // other name with its last three characters replaced by "webp". false (and
    // the library's log naming the file) when the image cannot be had.
    bool LoadTexture(zrui::TextureHandle& texture_handle, zrui::Vector2i& texture_dimensions,
                     const zrui::String& source) override;
    // A sprite from the RGBA rows at position (0, 0); false without a window.
    bool GenerateTexture(zrui::TextureHandle& texture_handle, const unsigned char* source,
                         const zrui::Vector2i& source_dimensions) override;
    // Frees the texture's sprite: the library's glyph atlas makes a page's
    // texture anew as glyphs are added to it, and releases the one before.
    void ReleaseTexture(zrui::TextureHandle texture_handle) override;

    // The placement of the rectangle whose four vertices start at quad, drawn
    // with a texture of the given size in virtual units.
    static QuadPlacement placeQuad(const zrui::Vertex* quad, const zrui::Vector2f& translation, float textureWidth,
                                   float textureHeight);

private:
    bool loadTga(zrui::TextureHandle& texture_handle, zrui::Vector2i& texture_dimensions, const zrui::String& source);

    std::vector<std::unique_ptr<vexl::Sprite>> sprites;
};
