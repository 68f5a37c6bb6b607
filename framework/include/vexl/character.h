#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "vexl/texture.h"

namespace vexl {

// One character rendered into its own texture: white, with the glyph's
// coverage as alpha, so the font colour alone colours it. Needs a GL context.
class Character {
public:
    // fontHeight: the face's pixel size; the baseline lies that far below the
    // line's top. A character the face lacks or cannot load is rendered as '?'.
    // A glyph larger than zrui::glyph::MaxGlyphSide is not rendered (see
    // isTooLarge). Throws "FT_Load_Glyph failed. Character: <code point>" when
    // '?' fails too, "FT_Get_Glyph failed" and "Unsupported pixel mode".
    Character(char32_t codePoint, unsigned int fontHeight, FT_Face face);
    ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Draws at the pen (the current modelview's origin) in the font colour,
    // then moves the pen on by the advance.
    void draw() const;
    int getWidth() const { return advance; }  // pixels
    const Texture* getTexture() const { return texture.get(); }
    int getLeft() const { return left; }
    int getTop() const { return top; }
    // Whether the glyph was far larger than any text, and so has no texture.
    bool isTooLarge() const { return tooLarge; }

private:
    std::unique_ptr<Texture> texture;  // none for a glyph without rows, such as a space
    int advance = 0;                   // pixels
    int left = 0;                      // pixels from the pen to the bitmap's left edge
    int top = 0;                       // pixels from the line's top to the bitmap's top edge
    bool tooLarge = false;
};

} // namespace vexl
