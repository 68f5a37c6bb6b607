#pragma once
// FreeType faces loaded through the FileInterface, sized handles with glyph atlases and kerning.
#include "Geometry.h"
#include "zrui/Interfaces.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_SizeRec_* FT_Size;

namespace zrui::detail {

// One face at one size, a FreeType size of the file's one face (whose glyph slot the sizes
// share, so that FreeType grows its outline buffers once a file, not once a size). Glyphs are
// rasterised on first use and packed into atlas pages, whose textures are generated through
// the render interface when first drawn.
class FontFaceHandle {
public:
    struct Glyph {
        float advance = 0.0f;  // pen advance in context units
        int left = 0, top = 0; // bitmap offset from the pen position on the baseline (top is up)
        int width = 0, height = 0;
        int page = -1;         // atlas page, -1 while waiting to be packed
        Vector2f uv0, uv1;
        std::vector<unsigned char> coverage; // until packed
    };

    // path names the font file in messages; told_not_drawn, shared by the file's handles, is
    // set once a glyph too large to draw, or beyond the atlas budget, has been told of.
    FontFaceHandle(FT_Face face, const String& path, float size, const std::shared_ptr<bool>& told_not_drawn);
    ~FontFaceHandle();
    bool IsValid() const { return face_ != nullptr; }

    float GetSize() const { return size_; }
    float GetAscent() const { return ascent_; }
    float GetLineHeight() const { return line_height_; }
    // Width of a UTF-8 string, kerning included; prior is the character before it (0: none).
    float GetStringWidth(const String& text, char32_t prior = 0);
    // Adds glyph quads of text with the pen starting at origin (on the baseline).
    void GenerateString(const String& text, Vector2f origin, std::vector<GeometryBatch>& batches);
    // The texture of an atlas page, packing and generating pending glyphs first.
    TextureHandle GetPageTexture(int page, RenderInterface* render) const;

private:
    // The face, with this handle's size the active one.
    FT_Face Sized() const;
    const Glyph& GetGlyph(char32_t c);
    float GetKerning(char32_t left, char32_t right) const;
    // Logs the file's one warning, that glyphs which (e.g. "larger than 64 pixels") are not drawn.
    void TellNotDrawn(const String& which) const;
    void TellOverBudget() const;
    void PackPending() const;
    // A page of width x (used_height rounded up to a power of two) holding the glyphs at spots,
    // cut to what is left of the atlas budget: the glyphs it has no room for draw nothing.
    void AddPage(int width, int used_height, const std::vector<std::pair<char32_t, Vector2i>>& spots) const;

    struct Page {
        int width = 0, height = 0;
        std::vector<unsigned char> rgba;
        TextureHandle texture = 0;
        RenderInterface* render = nullptr;
    };

    String path_;
    FT_Face face_ = nullptr; // the provider's; null when no size could be made
    FT_Size ft_size_ = nullptr;
    float size_;
    float ascent_ = 0.0f;
    float line_height_ = 0.0f;
    bool kerning_ = false;
    bool refused_mode_ = false; // a glyph's pixel mode could not be read (logged once)
    std::shared_ptr<bool> told_not_drawn_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable std::vector<char32_t> pending_;
    mutable std::vector<Page> pages_;
    mutable std::size_t atlas_bytes_ = 0;   // of the pages made, whether or not now a texture
    mutable std::size_t pending_bytes_ = 0; // the least the pending glyphs will take of pages
};

class FontProvider {
public:
    FontProvider();
    ~FontProvider();
    bool LoadFace(const String& path);
    // The face whose family matches one of the comma-separated names (case-insensitive), else
    // the first face loaded; null when no face is loaded.
    FontFaceHandle* GetHandle(const String& family, float size);

private:
    struct Face {
        String family;
        String path;
        std::shared_ptr<std::vector<unsigned char>> data; // FreeType reads the face from it
        FT_Face face;
        std::shared_ptr<bool> told_not_drawn; // shared by the face's handles
    };
    FT_Library library_ = nullptr;
    std::vector<Face> faces_;
    std::map<std::pair<std::size_t, int>, std::unique_ptr<FontFaceHandle>> handles_;
    std::map<String, std::size_t> family_cache_;
};

} // namespace zrui::detail
