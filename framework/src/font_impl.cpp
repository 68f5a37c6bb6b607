/*
 * Loads font files through FreeType and draws or measures text glyph by glyph. The constructor
 * resolves the path, counts itself among the live faces, shares the file's bytes with other faces
 * and opens a face over them; the library is kept while that count is above zero. Printing and
 * measuring split text into lines, decode UTF-8 and fetch glyphs through getCharacter, which
 * builds each on first use and caches it per FontImpl. The library, the count and the byte table
 * are unlocked globals, so fonts must not be created or destroyed concurrently.
 */
#include "vexl/font_impl.h"

#include FT_MODULE_H

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "vexl/assets.h"
#include "vexl/drawing_state.h"
#include "vexl/image_decoders.h"
#include "vexl/platform.h"
#include "vexl/text.h"
#include "zrui/GlyphLimits.h"

namespace vexl {

namespace {

FT_Library library = nullptr;
// The first face creates the library and the last one frees it.
int liveFaces = 0;

// Bytes of each opened font file, shared by the faces that read them.
std::map<std::string, std::weak_ptr<std::vector<char>>>& fontBytes() {
    // Weak entries let the bytes go with the last face that uses them; the key stays and is
    // refilled on the next load.
    static std::map<std::string, std::weak_ptr<std::vector<char>>> bytes;
    return bytes;
}

std::shared_ptr<std::vector<char>> readFontFile(const std::string& path) {
    auto& known = fontBytes();
    if (auto shared = known[path].lock()) {
        return shared;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw std::runtime_error("fread failed");
    }
    const Finally close([file] { std::fclose(file); });
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    auto bytes = std::make_shared<std::vector<char>>(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // An empty file, a failed ftell (-1) and a short read end in the same error; the guard closes
    // the file either way.
    if (size <= 0 || std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size()) {
        throw std::runtime_error("fread failed");
    }
    known[path] = bytes;
    return bytes;
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Strict UTF-8 (no over-long forms, no surrogates, at most U+10FFFF).
char32_t decodeSequence(const unsigned char* bytes, std::size_t length) {
    const auto invalid = [] { return std::range_error("wstring_convert::from_bytes"); };
    const unsigned char lead = bytes[0];
    char32_t code = 0;
    // The smallest code that needs this many bytes: 0xC0 0x80 decodes to 0, below 0x80, and is
    // refused as over-long.
    char32_t minimum = 0;
    if (length == 2 && (lead & 0xE0) == 0xC0) {
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (length == 3 && (lead & 0xF0) == 0xE0) {
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (length == 4 && (lead & 0xF8) == 0xF0) {
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        throw invalid();
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i])) {
            throw invalid();
        }
        // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then 3 * 64 + 41 = 233
        // (U+00E9).
        code = (code << 6) | (bytes[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        throw invalid();
    }
    return code;
}

} // namespace

FontImpl::FontImpl(const std::string& filename, unsigned int size) {
    // Every glyph becomes a texture: a size no texture can hold is refused
    // before it overflows the pixel height.
    const double pixels = size * getScaleFactor();
    // Written as a negation so that a scale factor of NaN is refused too.
    if (!(pixels <= defaultMaxImageSide)) {
        throw std::runtime_error("Font size out of range: " + std::to_string(size));
    }
    height = static_cast<int>(pixels);
    lineHeight = static_cast<int>(height / 0.63);

    path = getPrefix() + filename;
    // The path under the prefix wins; the name as given is the fallback.
    if (!fileExists(path)) {
        if (!fileExists(filename)) {
            throw std::runtime_error("Font file not found: " + getPrefix() + filename);
        }
        path = filename;
    }

    // The count rises before the library is made, so a failure has to take it back, or the next
    // font would skip creating the library.
    if (liveFaces++ == 0 && zrui::glyph::NewBoundedLibrary(&library) != 0) {
        --liveFaces;
        library = nullptr;
        throw std::runtime_error("FT_Init_FreeType failed");
    }
    // From here on this face is counted: undo that if construction fails.
    bool constructed = false;
    // A constructor that throws never reaches ~FontImpl, so this guard gives up the count instead.
    const Finally uncount([&constructed] {
        if (!constructed && --liveFaces == 0) {
            FT_Done_Library(library);
            library = nullptr;
        }
    });
    bytes = readFontFile(path);
    // FreeType reads from this memory without copying it, so bytes must outlive the face.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes->data()),
                           static_cast<FT_Long>(bytes->size()), 0, &face) != 0) {
        throw std::runtime_error("FT_New_Memory_Face failed");
    }
    FT_Face opened = face;
    doneFace = std::make_unique<Finally>([opened] { FT_Done_Face(opened); });
    FT_Set_Char_Size(face, height * 64, height * 64, 96, 96);
    constructed = true;  // counted until the destructor
}

FontImpl::~FontImpl() {
    // The face goes first: FT_Done_Library also frees the faces still open, and closing this one
    // afterwards would free it twice.
    doneFace.reset();
    if (--liveFaces == 0) {
        FT_Done_Library(library);
        library = nullptr;
    }
    bytes.reset();
    characters.clear();
}

// Needs position before end, and leaves it on the character's last byte, so that the caller's
// increment reaches the next character.
Character& FontImpl::getCharacter(std::string::const_iterator& position, std::string::const_iterator end) {
    const auto lead = static_cast<unsigned char>(*position);
    char32_t code = lead;
    if (lead >= 0x80) {
        std::size_t length = 2;
        // 0xE2 has 0x20 set and 0x10 clear, so it starts three bytes. A stray continuation byte
        // such as 0x80 counts as two here and is refused further on.
        if (lead & 0x20) {
            length = (lead & 0x10) ? 4 : 3;
        }
        unsigned char sequence[4] = {lead, 0, 0, 0};
        for (std::size_t i = 1; i < length; ++i) {
            ++position;
            if (position == end) {
                throw std::runtime_error("Invalid UTF-8 string!");
            }
            sequence[i] = static_cast<unsigned char>(*position);
        }
        code = decodeSequence(sequence, length);
    }
    auto& cached = characters[code];
    if (!cached) {
        try {
            cached = std::make_shared<Character>(code, static_cast<unsigned int>(height), face);
        } catch (...) {
            // The lookup above already made an empty entry; it is removed so that the cache holds
            // finished glyphs.
            characters.erase(code);
            throw;
        }
        // Told once a font file, however many faces and glyphs of it are refused.
        static std::set<std::string> toldTooLarge;
        if (cached->isTooLarge() && toldTooLarge.insert(path).second) {
            std::cerr << "Font " << path << ": glyphs larger than " << zrui::glyph::MaxGlyphSide(face)
                      << " pixels at " << zrui::glyph::PixelsPerEm(face) << " pixels to the em are not drawn"
                      << std::endl;
        }
    }
    return *cached;
}

// The widest line decides. Sums are in scaled pixels and divided once at the end: lines of 30 and
// 50 at scale 2 give 25.
double FontImpl::getTextWidth(const std::string& text) {
    int widest = 0;
    for (const std::string& line : splitlines(text)) {
        int sum = 0;
        for (auto position = line.cbegin(); position != line.cend(); ++position) {
            sum += getCharacter(position, line.cend()).getWidth();
        }
        widest = std::max(widest, sum);
    }
    return widest / getScaleFactor();
}

void FontImpl::print(int x, int y, const std::string& text) {
    // Positions are in scaled pixels from here on, hence modelviewTranslate below: translate would
    // apply the factor a second time.
    const int penX = static_cast<int>(x * getScaleFactor());
    const int penY = static_cast<int>(y * getScaleFactor());
    const std::vector<std::string> lines = splitlines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line starts from the matrix found on entry, so nothing done to it while drawing one
        // line shifts the next.
        pushMatrix();
        try {
            modelviewTranslate(static_cast<float>(penX), static_cast<float>(penY + static_cast<int>(i) * lineHeight));
            const std::string& line = lines[i];
            for (auto position = line.cbegin(); position != line.cend(); ++position) {
                getCharacter(position, line.cend()).draw();
            }
        } catch (...) {
            // Malformed UTF-8 throws midway through a line; without this pop the line's offset
            // would stay in modelview and its saved matrix on the stack.
            popMatrix();
            throw;
        }
        popMatrix();
    }
}

} // namespace vexl
