/*
 * Converts text between UTF-8 and UTF-16, throwing std::range_error on malformed input instead of
 * putting in a replacement character. The two directions differ in range: utf16ToUtf8 joins
 * surrogate pairs into four-byte sequences, which utf8ToUtf16 refuses. Text beyond U+FFFF
 * therefore does not survive a round trip.
 */
#include <stdexcept>

#include "vexl/platform.h"

namespace vexl {

std::u16string utf8ToUtf16(std::string_view utf8) {
    const auto fail = [] { throw std::range_error("wstring_convert::from_bytes"); };
    std::u16string out;
    // Enough for the whole result, as each unit comes from at least one byte.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            // 0xC0 and 0xC1 are left out, since they could only start overlong forms of ASCII.
            length = 1;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            code = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            code = lead & 0x0F;
            length = 3;
        } else {
            // Four-byte sequences lie above U+FFFF, which one unit cannot hold.
            fail();
        }
        // Has to come before the loop, which reads the following bytes without a check of its own.
        if (i + length > utf8.size()) fail();
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) fail();
            // Six bits per byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, such as E0 80 80, and encoded surrogates.
        if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) fail();
        out.push_back(static_cast<char16_t>(code));
        i += length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    const auto fail = [] { throw std::range_error("wstring_convert::to_bytes"); };
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= utf16.size()) fail();
            const char32_t low = utf16[i + 1];
            if (low < 0xDC00 || low > 0xDFFF) fail();
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low surrogate, already used.
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            // A low surrogate with no high one before it.
            fail();
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

} // namespace vexl
