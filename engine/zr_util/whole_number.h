#pragma once

#include <optional>
#include <string_view>

// The whole number `text` spells, digits only and all of it: none for text
// with anything else (a sign, a space, a fraction, trailing letters) or beyond
// a long's range. from_chars alone would take "30junk" as 30.
std::optional<long> zr_wholeNumber(std::string_view text);
