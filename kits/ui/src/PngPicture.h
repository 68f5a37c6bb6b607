#pragma once
// A glyph's PNG picture (a colour font's) read into coverage by libpng set up so that a glyph
// worker may cut the read short anywhere within libpng's reading calls, and at the points its
// own loops reach: every block comes from the font file's bounded memory, errors and warnings
// come back here, and libpng sees only the picture's pixel chunks.
#include "zrui/GlyphLimits.h"

#include <cstddef>
#include <functional>

namespace zrui::detail {

// Coverage bytes of a picture, width x height, top row first, from the memory it was read with
// (null when the picture holds no pixel): free them with that memory's free.
struct Coverage {
    unsigned char* bytes = nullptr;
    int width = 0, height = 0;
};

// Makes once, where no cut can land, each zlib call that inflating reaches (libpng's pictures,
// FreeType's gzip-packed fonts), so that none is bound by the dynamic linker later on a glyph
// worker, within a call that may be cut anywhere: zlib is not linked to bind at start-up.
void BindZlibCalls();

// Reads the PNG of `size` bytes at `data` into out, its alpha as coverage, once
// accept(width, height) of its header says Loaded; otherwise gives what accept said, or
// Failed for a picture libpng cannot read, or whose blocks the memory refuses. Chunks other
// than IHDR, PLTE, tRNS, IDAT and IEND are skipped without libpng reading them, and nothing
// after the pixels is read.
glyph::GlyphLoad ReadPngPicture(const unsigned char* data, std::size_t size, FT_Memory memory,
                                const std::function<glyph::GlyphLoad(int width, int height)>& accept, Coverage& out);

} // namespace zrui::detail
