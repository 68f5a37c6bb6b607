/*
 * Converts a FreeType bitmap to one coverage byte a pixel by extracting each pixel's value and
 * scaling it from the mode's levels to 0..255. Unsupported pixel modes give no result, and
 * PixelModeName can then put a name to them in a message.
 */
#include "zrui/GlyphCoverage.h"

#include <cstddef>

namespace zrui::glyph {

std::optional<std::vector<unsigned char>> Coverage(const FT_Bitmap& bitmap) {
    const std::size_t width = bitmap.width, rows = bitmap.rows;
    int bits = 0; // per pixel; 32: the alpha byte of BGRA
    int levels = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO: bits = 1; levels = 2; break;
    case FT_PIXEL_MODE_GRAY2: bits = 2; levels = 4; break;
    case FT_PIXEL_MODE_GRAY4: bits = 4; levels = 16; break;
    case FT_PIXEL_MODE_GRAY: bits = 8; levels = bitmap.num_grays >= 2 ? bitmap.num_grays : 256; break;
    case FT_PIXEL_MODE_BGRA: bits = 32; levels = 256; break;
    default: return std::nullopt;
    }
    // Starts at zero, so a bitmap without a buffer comes back wholly uncovered. Returning here on
    // an empty size also keeps rows - 1 below from wrapping.
    std::vector<unsigned char> coverage(width * rows);
    if (coverage.empty() || !bitmap.buffer)
        return coverage;
    // A negative pitch means the rows run upward in memory: the top row is the last one.
    const std::ptrdiff_t pitch = bitmap.pitch;
    // With 3 rows and a pitch of -4 the top row starts at buffer + 8, and row 2 at buffer + 0.
    const unsigned char* top = bitmap.buffer + (pitch < 0 ? -pitch * static_cast<std::ptrdiff_t>(rows - 1) : 0);
    for (std::size_t y = 0; y < rows; ++y) {
        const unsigned char* row = top + static_cast<std::ptrdiff_t>(y) * pitch;
        unsigned char* out = coverage.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            unsigned value;
            if (bits == 32) {
                value = row[x * 4 + 3];
            } else {
                // Pixels packed high bits first within each byte.
                const std::size_t bit = x * static_cast<std::size_t>(bits);
                // For 2-bit grey and x = 5, bit is 10: byte 1, shifted right by 8 - 2 - 2 = 4,
                // masked with 3.
                value = (row[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & ((1u << bits) - 1u);
            }
            // A grey byte may exceed num_grays - 1. With 16 levels, 20 would scale to 340 and wrap
            // to 84 in a byte.
            if (value >= static_cast<unsigned>(levels))
                value = static_cast<unsigned>(levels - 1);
            const unsigned top_level = static_cast<unsigned>(levels - 1);
            // Full level maps to exactly 255; level 2 of 2-bit grey gives 2 * 255 / 3 = 170.
            out[x] = static_cast<unsigned char>(top_level == 255 ? value : value * 255u / top_level);
        }
    }
    return coverage;
}

const char* PixelModeName(unsigned char pixel_mode) {
    switch (pixel_mode) {
    case FT_PIXEL_MODE_NONE: return "none";
    case FT_PIXEL_MODE_MONO: return "mono";
    case FT_PIXEL_MODE_GRAY: return "grey";
    case FT_PIXEL_MODE_GRAY2: return "2-bit grey";
    case FT_PIXEL_MODE_GRAY4: return "4-bit grey";
    case FT_PIXEL_MODE_LCD: return "LCD";
    case FT_PIXEL_MODE_LCD_V: return "vertical LCD";
    case FT_PIXEL_MODE_BGRA: return "BGRA";
    default: return "unknown";
    }
}

} // namespace zrui::glyph
