#pragma once
// Bounds on what a font may make FreeType allocate and render, for both the UI kit's faces
// and the framework's: a font's tables and glyphs claim their own sizes, and a few kilobytes
// of font can claim gigabytes of bitmap.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

namespace zrui::glyph {

// The most FreeType may allocate at once in a library from NewBoundedLibrary: four times the
// largest glyph drawn (MaxGlyphSide's cap, as BGRA); fonts' own tables need far less.
inline constexpr std::size_t kMaxAllocation = 16u << 20;

// A FreeType library as FT_Init_FreeType makes one, but whose memory refuses any single
// allocation beyond kMaxAllocation (FreeType then fails that face or glyph, as when memory
// runs out). A block that grows keeps room to grow in place, as realloc may. Release it with
// FT_Done_Library.
FT_Error NewBoundedLibrary(FT_Library* library);

// The face's current size in pixels to the em (the larger of its two), which MaxGlyphSide
// is computed from: for a bitmap font the strike's, which may differ from the size asked for.
int PixelsPerEm(FT_Face face);

// The widest and highest glyph bitmap drawn at the face's current size in pixels: 4 ems (real
// text's glyphs seldom pass 2, the shipped font's 1.72), at least 64 and at most 1024 pixels
// (16 times the game's largest text).
int MaxGlyphSide(FT_Face face);

enum class GlyphLoad {
    Loaded,   // rendered into the face's glyph slot
    TooLarge, // only the glyph's outline or metrics were loaded (its advance is in the slot)
    Failed,   // FreeType could not load it
};

// Loads glyph `index` into the face's glyph slot with flags (FT_LOAD_RENDER among them), once
// its outline, or a bitmap's metrics alone, shows that its bitmap lies within MaxGlyphSide.
GlyphLoad LoadGlyph(FT_Face face, FT_UInt index, FT_Int32 flags);

} // namespace zrui::glyph
