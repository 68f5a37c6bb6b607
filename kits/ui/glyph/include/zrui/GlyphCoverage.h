#pragma once
// The coverage of a glyph bitmap that FreeType rendered, one byte a pixel, for both the UI
// kit's glyph atlases and the framework's glyph textures.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <vector>

namespace zrui::glyph {

// width x rows bytes, top row first: 0 uncovered, 255 covered. Reads 1-bit (mono), 2-, 4- and
// 8-bit grey and BGRA (its alpha) bitmaps whichever way their rows run (pitch of either sign,
// rows padded or not); nothing for the other pixel modes (sub-pixel LCD rows).
std::optional<std::vector<unsigned char>> Coverage(const FT_Bitmap& bitmap);

// The name of a FreeType pixel mode, for messages ("mono", "LCD", ...).
const char* PixelModeName(unsigned char pixel_mode);

} // namespace zrui::glyph
