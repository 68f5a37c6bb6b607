#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexl/character.h"
#include "vexl/finally.h"

namespace vexl {

// One font file opened at one size, with its characters rendered on first use.
// Faces of one file share its bytes while they live. Main thread only.
class FontImpl {
public:
    // size in virtual units; the face is size * scale factor pixels (truncated).
    // The file is looked for under the asset prefix, then as given. Throws
    // "Font file not found: " + prefix + filename, "FT_Init_FreeType failed",
    // "fread failed" or "FT_New_Memory_Face failed".
    FontImpl(const std::string& filename, unsigned int size);
    ~FontImpl();
    FontImpl(const FontImpl&) = delete;
    FontImpl& operator=(const FontImpl&) = delete;

    // Decodes the UTF-8 character at position, leaves position on its last
    // byte and returns it rendered. The first glyph of the file too large to
    // render (see Character) is told of on standard error, naming the file. Throws std::runtime_error "Invalid UTF-8
    // string!" for a sequence cut off by end and std::range_error
    // "wstring_convert::from_bytes" for an invalid one.
    Character& getCharacter(std::string::const_iterator& position, std::string::const_iterator end);
    // Width of the widest line, virtual units.
    double getTextWidth(const std::string& text);
    // Pen starts at x, the first line's top at y (virtual units); lines split at '\n'.
    void print(int x, int y, const std::string& text);
    int getLineHeight() const { return lineHeight; }  // pixels
    void setLineHeight(int pixels) { lineHeight = pixels; }
    int getHeight() const { return height; }          // pixels

private:
    FT_Face face = nullptr;
    std::unique_ptr<Finally> doneFace;
    int height = 0;
    int lineHeight = 0;
    std::map<char32_t, std::shared_ptr<Character>> characters;
    std::shared_ptr<std::vector<char>> bytes;
    std::string path;  // the file opened, for messages
};

} // namespace vexl
