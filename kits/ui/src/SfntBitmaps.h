#pragma once
// The embedded bitmap strikes of an sfnt font (a colour font's PNG pictures, a bitmap-only
// font's strikes), read by the kit rather than by FreeType. FreeType reads PNG pictures with
// libpng taking the C library's memory, where a glyph worker cut short would leave the
// allocator locked; here every picture is read with the font file's bounded memory, so that a
// glyph load can be cut short anywhere.
#include "PngPicture.h"
#include "zrui/GlyphLimits.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zrui::detail {

// A glyph's picture from a strike, at the strike's size.
struct BitmapGlyph {
    Coverage coverage;          // from the memory it was loaded with
    int left = 0, top = 0;      // from the pen position on the baseline (top is up), in pixels
    std::optional<int> advance; // in pixels; none: the font's horizontal metrics give it
};

// The advance FreeType's default load gives a strike's glyph at the face's current size, in
// pixels: its own (`own`, in pixels), or for an sbix picture, which carries none, the metrics
// table's at the size in whole pixels; where that is 0, FreeType's TrueType reader, in a face
// of outlines or of sbix pictures, gives the metrics table's, scaled (its CFF reader keeps
// 0). `units`: the metrics table's advance, in font units (0 for a font without one).
float StrikeAdvance(FT_Face face, std::optional<int> own, FT_Fixed units);

class SfntBitmaps {
public:
    // Finds the face's bitmap tables as FreeType would pick them (the CBLC, EBLC or bloc
    // index with the CBDT, EBDT or bdat data, else sbix) in the bytes FreeType reads the face
    // from, which must outlive this; none for a face that is not sfnt. Nothing is copied and
    // nothing is kept a strike: a table of any number of strikes costs nothing here.
    void Read(FT_Face face);
    // The strike drawn at `size` (26.6 pixels): the one of that size in whole pixels, else,
    // when `nearest`, the nearest; -1 for none.
    int StrikeFor(long size, bool nearest) const;
    // Loads the picture of glyph `index` from the strike into out, once its size shows it
    // lies within max_side and room(width, height) says it can be kept. Nothing when the
    // strike has no picture for the glyph, so that its outline stands in. Pictures of other
    // glyphs' pictures (composites) are not read: they load as Failed.
    std::optional<glyph::GlyphLoad> Load(int strike, unsigned index, FT_Memory memory, int max_side,
                                         const std::function<bool(int width, int height)>& room,
                                         BitmapGlyph& out) const;

private:
    struct Strike {
        std::uint32_t offset;     // of its index array in the index table, or of the sbix strike
        std::uint32_t ranges = 0; // entries of the index array
        int ppem_x, ppem_y;
        int depth = 0; // bits a pixel of plain bitmaps
    };
    struct Metrics {
        int width, height, left, top, advance;
    };
    struct Record {
        int format;
        std::size_t start, length; // in the data table
        std::optional<Metrics> metrics; // from the index, for formats that do not carry their own
    };
    enum class Kind { None, Indexed, Sbix };

    // The strike of the index's or sbix table's record `i`; none when the table does not hold
    // it whole.
    std::optional<Strike> StrikeAt(std::uint32_t i) const;

    std::optional<Record> Find(const Strike& strike, unsigned index) const;
    std::optional<glyph::GlyphLoad> LoadIndexed(const Strike& strike, unsigned index, FT_Memory memory, int max_side,
                                                const std::function<bool(int, int)>& room, BitmapGlyph& out) const;
    std::optional<glyph::GlyphLoad> LoadSbix(const Strike& strike, unsigned index, FT_Memory memory, int max_side,
                                             const std::function<bool(int, int)>& room, BitmapGlyph& out) const;

    Kind kind_ = Kind::None;
    std::string_view index_; // CBLC, EBLC or bloc
    std::string_view data_;  // CBDT, EBDT or bdat; or sbix
    std::uint32_t strikes_ = 0; // records of strikes, as many as FreeType reads
    unsigned glyphs_ = 0;
};

} // namespace zrui::detail
