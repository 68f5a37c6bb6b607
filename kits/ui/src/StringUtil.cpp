/*
 * Lower-cases, trims and splits strings and decodes UTF-8 one code point at a time, with no shared
 * state; only DecodeUtf8 moves its caller's index, by at least one byte a call, so that a loop
 * over bad text still ends.
 */
#include "StringUtil.h"

#include <cctype>

namespace zrui::detail {

String ToLower(const String& text) {
    String out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

String Trim(const String& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// An empty text gives one empty piece, and "a;" split at ';' gives "a" and "".
std::vector<String> Split(const String& text, char separator) {
    std::vector<String> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == String::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<String> SplitBlanks(const String& text) {
    std::vector<String> out;
    String current;
    for (char c : text) {
        if (IsBlank(c)) {
            if (!current.empty())
                out.push_back(std::move(current));
            // A moved-from string has no promised content, so it is emptied before the next piece.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

char32_t DecodeUtf8(const String& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text gives one U+FFFD for the whole rest.
    if (i + extra >= text.size()) {
        i = text.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Stops at the byte that broke the sequence, so that the next call decodes it afresh.
            i += k;
            return 0xFFFD;
        }
        // Six bits a byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

} // namespace zrui::detail
