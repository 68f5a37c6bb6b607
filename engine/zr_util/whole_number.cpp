/*
 * Strictly parses a non-negative decimal number, returning an empty optional on failure.
 */
#include "zr_util/whole_number.h"

#include <charconv>
#include <system_error>

std::optional<long> zr_wholeNumber(std::string_view text) {
    // from_chars takes a leading minus sign.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow sets error; for "12a" error stays clear, but end stops at the 'a'.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}
