/*
 * Turns text into 32-bit integers and doubles, and doubles into text, without consulting the
 * locale. The three readers share one path: skip blanks, take the sign off, then read the digits
 * as an unsigned amount, so that range limits and negation are settled in a single place at the
 * end. No reader reports failure; unreadable text simply yields zero.
 */
#include "zr_property/zr_number_text.h"

#include <charconv>
#include <limits>

namespace {

// A fixed ASCII set, so the answer does not change with the locale and a negative char is
// harmless.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text from its first non-blank character on.
std::string_view skipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Splits off a leading sign; true when it was '-'.
bool takeSign(std::string_view& text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        const bool negative = text[0] == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// Magnitude of the leading digits, saturated just above the 32-bit range.
std::uint64_t leadingMagnitude(std::string_view digits) {
    // 2^33 lies above both 32-bit limits, so callers still see a capped value as out of range. The
    // next step reaches at most 2^33 * 10 + 9, which fits 64 bits, so no length of digits can
    // wrap.
    constexpr std::uint64_t cap = std::uint64_t{1} << 33;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!isDigit(c)) {
            break;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > cap) {
            value = cap;
        }
    }
    return value;
}

} // namespace

namespace zr_NumberText {

std::int32_t readInt(std::string_view text) {
    text = skipBlanks(text);
    const bool negative = takeSign(text);
    const std::uint64_t magnitude = leadingMagnitude(text);
    if (negative) {
        constexpr std::uint64_t limit = std::uint64_t{1} << 31;
        // The magnitude 2147483648 has no positive int32 form, so it must take this branch and not
        // the cast and negation.
        return magnitude >= limit ? std::numeric_limits<std::int32_t>::min()
                                  : -static_cast<std::int32_t>(magnitude);
    }
    constexpr std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
    return magnitude >= limit ? std::numeric_limits<std::int32_t>::max()
                              : static_cast<std::int32_t>(magnitude);
}

std::uint32_t readUint(std::string_view text) {
    text = skipBlanks(text);
    const bool negative = takeSign(text);
    const std::uint64_t magnitude = leadingMagnitude(text);
    // The limit is applied before the sign: "-1" gives 4294967295 by wrapping, while "-4294967296"
    // is already too large and gives 4294967295 by clamping.
    if (magnitude > std::numeric_limits<std::uint32_t>::max()) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

double readDouble(std::string_view text) {
    text = skipBlanks(text);
    const bool negative = takeSign(text);
    // from_chars reads the longest valid prefix: digits, fraction, a complete exponent.
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // This keeps out what from_chars would accept by itself: "inf", "nan" and a second minus as in
    // "--5".
    if (first == last || (!isDigit(*first) && *first != '.')) {
        return 0.0;
    }
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        return 0.0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow by the decimal position of the first
        // significant digit (the number read as 0.d... times ten to that power).
        const std::string_view number(first, static_cast<std::size_t>(result.ptr - first));
        // "123.4e400" has position 3 and exponent 400, so it overflowed; "0.001e-400" has position
        // -2 and exponent -400, so it underflowed.
        long position = 0;
        bool significant = false;
        bool afterPoint = false;
        std::size_t i = 0;
        for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
            const char c = number[i];
            if (c == '.') {
                afterPoint = true;
            } else if (!afterPoint && (significant || c != '0')) {
                significant = true;
                ++position;
            } else if (afterPoint && !significant) {
                if (c == '0') {
                    --position;
                } else {
                    significant = true;
                }
            }
        }
        if (!significant) {
            return 0.0;
        }
        long exponent = 0;
        if (i + 1 < number.size()) {
            const char* exponentText = number.data() + i + 1;
            // from_chars accepts a leading minus but no plus.
            if (*exponentText == '+') {
                ++exponentText;
            }
            const char* end = number.data() + number.size();
            if (std::from_chars(exponentText, end, exponent).ec == std::errc::result_out_of_range) {
                exponent = *exponentText == '-' ? -1000000 : 1000000;
            }
        }
        // The number is already known to lie outside double's range, so the sign of the sum is
        // enough to tell which end it passed.
        const bool overflow = position + exponent > 0;
        value = overflow ? std::numeric_limits<double>::max() : 0.0;
    }
    return negative ? -value : value;
}

std::string writeDouble(double value) {
    // The longest result has a sign, 309 digits, the point and one decimal, 312 characters in all,
    // so the conversion always fits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace zr_NumberText
