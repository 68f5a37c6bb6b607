#pragma once
// FreeType faces loaded through the FileInterface, sized handles with glyph atlases and kerning.
#include "Geometry.h"
#include "GlyphWorker.h"
#include "SfntBitmaps.h"
#include "zrui/GlyphLimits.h"
#include "zrui/Interfaces.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zrui::detail {

// One font file: its face, read by a FreeType library of its own, whose memory and the atlas
// pages of all the file's sizes share one bound, and whose glyphs are loaded on a worker
// thread of its own.
struct FontFile {
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile();

    // Reads the face from data with a library of its own; false when FreeType cannot.
    bool Open();
    // Gives up a library left in the middle of a call (a glyph load cut short), and opens the
    // face anew for what needs no glyph loaded (character maps, advances, kerning).
    void Reopen();

    String family; // lower case
    String path;   // names the file in messages
    String data; // the file's bytes, which FreeType reads the face from
    SfntBitmaps bitmaps; // its embedded pictures, which FreeType is never asked for
    glyph::MemoryBound memory;
    std::uint64_t work = 0; // FreeType's work on the file's glyphs so far, in outline points x pixels squared
    std::chrono::nanoseconds time{0}; // the processor time of the file's glyph loads so far
    FT_Library library = nullptr;
    FT_Face face = nullptr; // null when it could not be opened anew
    int opened = 0;         // times the face was opened: sizes of an earlier face are gone
    GlyphWorker worker;
    bool told_not_drawn = false; // a glyph too large, or beyond a bound, has been told of
};

// One face at one size, a FreeType size of the file's one face (whose glyph slot the sizes
// share, so that FreeType grows its outline buffers once a file, not once a size). Glyphs are
// rasterised on first use, by glyph index, and placed at once on shelves of atlas pages that
// later glyphs go on filling; a page's texture is generated through the render interface when
// it is drawn, and again when glyphs were added to it since.
class FontFaceHandle {
public:
    struct Glyph {
        float advance = 0.0f;  // pen advance in context units
        int left = 0, top = 0; // bitmap offset from the pen position on the baseline (top is up)
        int width = 0, height = 0;
        int page = -1;         // atlas page, -1 when the glyph draws nothing
        Vector2f uv0, uv1;
    };

    FontFaceHandle(FontFile& file, float size);
    ~FontFaceHandle();
    bool IsValid() const { return valid_; }

    float GetSize() const { return size_; }
    float GetAscent() const { return ascent_; }
    float GetLineHeight() const { return line_height_; }
    // Width of a UTF-8 string, kerning included; prior is the character before it (0: none).
    float GetStringWidth(const String& text, char32_t prior = 0);
    // Adds glyph quads of text with the pen starting at origin (on the baseline).
    void GenerateString(const String& text, Vector2f origin, std::vector<GeometryBatch>& batches);
    // The texture of an atlas page, generated anew when glyphs were added to it.
    TextureHandle GetPageTexture(int page, RenderInterface* render) const;

private:
    struct Spot {
        int page, x, y;
    };
    // Makes this size of the file's face; false when FreeType cannot.
    bool MakeSize();
    // The face, with this handle's size the active one (made anew for a face opened anew);
    // null when there is none.
    FT_Face Sized();
    const Glyph& GetGlyph(char32_t c);
    // A glyph not loaded, beyond a bound: its advance where the font's metrics give it without
    // loading the glyph, and no picture.
    Glyph Unloaded(FT_UInt index);
    // Places a loaded glyph's coverage in the atlas, in the room taken for it.
    void Place(Glyph& glyph, const unsigned char* coverage, int width, int height, std::optional<Spot> spot,
               int room_width, int room_height);
    float GetKerning(char32_t left, char32_t right);
    // Logs the file's one warning, that glyphs which (e.g. "larger than 64 pixels") are not drawn.
    void TellNotDrawn(const String& which) const;
    // oversized: a single block beyond what FreeType may take at once was refused.
    void TellOverBound(bool oversized) const;
    void TellOverWork() const;
    void TellOverTime() const;
    // Room for a width x height bitmap on a shelf with room left, on a new shelf, or on a new
    // page, as far as the file's bound allows; taken at once.
    std::optional<Spot> TakeRoom(int width, int height);
    std::optional<Spot> NewShelf(int width, int height);

    struct Page {
        int width = 0, height = 0;
        int shelves_end = 0;                 // the first row below every shelf
        std::vector<unsigned char> coverage; // kept to make the texture anew as glyphs come
        mutable TextureHandle texture = 0;
        mutable RenderInterface* render = nullptr;
        mutable bool changed = true; // glyphs added since the texture was made
    };
    struct Shelf {
        int page, y, height, x; // x: where the next glyph goes
    };

    FontFile& file_;
    FT_Size ft_size_ = nullptr; // of the face file_ opened for the time `opened_`; null when none
    int opened_ = 0;
    int strike_ = -1; // the strike of file_.bitmaps drawn at this size, if any
    bool valid_ = false; // the size could be made when first asked for
    float size_;
    int pixels_per_em_ = 0;
    int page_width_ = 0;
    float ascent_ = 0.0f;
    float line_height_ = 0.0f;
    bool kerning_ = false;
    bool refused_mode_ = false; // a glyph's pixel mode could not be read (logged once)
    std::unordered_map<FT_UInt, Glyph> glyphs_; // loads, and failed loads, by glyph index
    std::vector<Page> pages_;
    std::vector<Shelf> shelves_;
};

class FontProvider {
public:
    FontProvider();
    ~FontProvider();
    bool LoadFace(const String& path);
    // The face whose family matches one of the comma-separated names (case-insensitive), else
    // the first face loaded; null when no face is loaded, or the size could not be made.
    FontFaceHandle* GetHandle(const String& family, float size);
    // What the file loaded from path holds within its bound (FreeType's memory and atlas
    // pages), in bytes; 0 for a file not loaded.
    std::size_t BytesHeld(const String& path) const;
    // The work spent on the glyphs of the file loaded from path, in outline points x pixels squared; 0 for a
    // file not loaded.
    std::uint64_t WorkDone(const String& path) const;
    // The processor time the glyph loads of the file loaded from path took; 0 for a file not
    // loaded.
    std::chrono::nanoseconds TimeSpent(const String& path) const;

private:
    std::vector<std::unique_ptr<FontFile>> files_;
    // Every size asked for, also those that could not be made (kept so as not to try again).
    std::map<std::pair<std::size_t, int>, std::unique_ptr<FontFaceHandle>> handles_;
    std::map<String, std::size_t> family_cache_;
};

} // namespace zrui::detail
