#pragma once
// A RenderInterface that draws nothing and records every call, for tests.
#include "zrui/Interfaces.h"

#include <map>
#include <vector>

namespace zrui::testing {

class RecordingRenderInterface : public RenderInterface {
public:
    struct Call {
        enum Kind { GEOMETRY, ENABLE_SCISSOR, SET_SCISSOR, LOAD_TEXTURE, GENERATE_TEXTURE, RELEASE_TEXTURE } kind = GEOMETRY;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        TextureHandle texture = 0;
        Vector2f translation;
        bool enable = false;
        int x = 0, y = 0, width = 0, height = 0; // scissor
        String source;                          // load
        Vector2i dimensions;                    // load and generate
    };
    // A rectangle drawn: its corners after translation and its texture.
    struct Quad {
        float left, top, right, bottom;
        TextureHandle texture;
    };

    // Images that LoadTexture knows, by source path, with their size; others fail.
    void AddImage(const String& source, Vector2i dimensions) { images_[source] = dimensions; }
    void Clear() { calls.clear(); }
    // Every rectangle of the recorded geometry calls, in drawing order.
    std::vector<Quad> Quads() const;
    // Quads drawn with textures loaded from source.
    std::vector<Quad> QuadsOf(const String& source) const;
    // Quads drawn with generated (glyph) textures.
    std::vector<Quad> GlyphQuads() const;
    int Count(Call::Kind kind) const;
    // Source path of a texture made by LoadTexture, empty for generated ones.
    String SourceOf(TextureHandle texture) const;

    void RenderGeometry(Vertex* vertices, int num_vertices, int* indices, int num_indices, TextureHandle texture,
                        const Vector2f& translation) override;
    void EnableScissorRegion(bool enable) override;
    void SetScissorRegion(int x, int y, int width, int height) override;
    bool LoadTexture(TextureHandle& texture_handle, Vector2i& texture_dimensions, const String& source) override;
    bool GenerateTexture(TextureHandle& texture_handle, const unsigned char* source,
                         const Vector2i& source_dimensions) override;
    void ReleaseTexture(TextureHandle texture_handle) override;

    std::vector<Call> calls;
    // Live textures: handle to (source or "", size).
    std::map<TextureHandle, std::pair<String, Vector2i>> textures;
    // RGBA bytes of generated textures.
    std::map<TextureHandle, std::vector<unsigned char>> pixels;

private:
    std::map<String, Vector2i> images_;
    TextureHandle next_ = 1;
};

} // namespace zrui::testing
