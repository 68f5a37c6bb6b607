#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number text shared by the property text forms and the settings reads.
// Reading: leading white space is skipped, then an optional sign and the longest
// run that continues the number; whatever follows is ignored. No number there
// gives 0; a number beyond the target's range gives the target's nearest limit;
// an unsigned read of "-n" gives n negated modulo 2^32. Independent of the locale.
namespace zr_NumberText {

std::int32_t readInt(std::string_view text);
std::uint32_t readUint(std::string_view text);
double readDouble(std::string_view text);

// Fixed-point with exactly one digit after the point: 2 -> "2.0", -0.04 -> "-0.0".
std::string writeDouble(double value);

} // namespace zr_NumberText
