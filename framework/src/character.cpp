/*
 * Turns one character of a font face into a texture and draws it in the current font colour. The
 * constructor has FreeType render the glyph, copies its offsets and advance, and uploads the
 * coverage as the alpha of white pixels. Each draw leaves the modelview moved on by the advance,
 * so drawing characters one after another sets a line of text.
 */
#include "vexl/character.h"

#include FT_GLYPH_H

#include <boost/numeric/conversion/cast.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexl/drawing_state.h"
#include "vexl/text.h"
#include "zrui/GlyphCoverage.h"
#include "zrui/GlyphLimits.h"

namespace vexl {

namespace {
constexpr FT_Int32 loadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
}

// The face's glyph slot is overwritten by the next load, so everything draw needs is copied out
// here.
Character::Character(char32_t codePoint, unsigned int fontHeight, FT_Face face) {
    using zrui::glyph::GlyphLoad;
    // A character the face has no glyph for would come out as the font's
    // empty box; like one that fails to load, it is shown as '?'.
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Index 0 is FreeType's answer for a character missing from the face.
    GlyphLoad loaded = index != 0 ? zrui::glyph::LoadGlyph(face, index, loadFlags) : GlyphLoad::Failed;
    if (loaded == GlyphLoad::Failed) {
        const std::string message = "FT_Load_Glyph failed. Character: " + std::to_string(codePoint);
        loaded = zrui::glyph::LoadGlyph(face, FT_Get_Char_Index(face, '?'), loadFlags);
        if (loaded == GlyphLoad::Failed) {
            throw std::runtime_error(message);
        }
    }
    if (loaded == GlyphLoad::TooLarge) {
        // Far larger than any text: it keeps its advance and draws nothing.
        advance = static_cast<int>(face->glyph->advance.x >> 6);
        tooLarge = true;
        return;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        throw std::runtime_error("FT_Get_Glyph failed");
    }
    const Finally doneGlyph([glyph] { FT_Done_Glyph(glyph); });

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int bitmapWidth = boost::numeric_cast<int>(bitmap.width);
    const int rows = boost::numeric_cast<int>(bitmap.rows);
    advance = static_cast<int>(face->glyph->advance.x >> 6);
    // A glyph without rows, such as a space, gets no texture but keeps its advance.
    if (rows == 0) {
        return;
    }

    // The game's glyphs are 1-bit or 8-bit grey, whichever way their rows run.
    const std::optional<std::vector<unsigned char>> coverage =
        bitmap.pixel_mode == FT_PIXEL_MODE_MONO || bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
            ? zrui::glyph::Coverage(bitmap)
            : std::nullopt;
    if (!coverage) {
        throw std::runtime_error("Unsupported pixel mode");
    }
    // White lets the font colour multiply through unchanged: coverage 128 becomes 255, 255, 255,
    // 128.
    std::vector<unsigned char> pixels(coverage->size() * 4, 255);
    for (std::size_t i = 0; i < coverage->size(); ++i) {
        pixels[i * 4 + 3] = (*coverage)[i];
    }
    std::vector<const GLubyte*> rowPointers(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        rowPointers[static_cast<std::size_t>(row)] =
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmapWidth) * 4;
    }
    texture = std::make_unique<Texture>(static_cast<float>(bitmapWidth), static_cast<float>(rows), bitmapWidth, rows,
                                        rowPointers.data(), GL_RGBA, nullptr);
    left = face->glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline, which lies fontHeight below the origin: height
    // 20 and bitmap_top 15 put the image 5 down.
    top = boost::numeric_cast<int>(fontHeight) - face->glyph->bitmap_top;
}

Character::~Character() = default;

void Character::draw() const {
    if (texture) {
        pushMatrix();
        modelviewTranslate(static_cast<float>(left), static_cast<float>(top));
        const Rgba color = getFontColor();
        try {
            texture->draw(color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f, color.alpha / 255.0f,
                          nullptr);
        } catch (...) {
            // Without this a throwing draw would leave the matrix stack one level too deep.
            popMatrix();
            throw;
        }
        popMatrix();
    }
    // Outside the push and pop so that it lasts, and done for glyphs without a texture too.
    modelviewTranslate(static_cast<float>(advance), 0.0f);
}

} // namespace vexl
