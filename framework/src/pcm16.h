#pragma once

#include <cstdint>
#include <vector>

namespace vexl {

// Float samples as signed 16-bit: beyond -1 .. 1 clamped to -32767 .. 32767,
// inside scaled by 32767 and truncated toward zero; NaN becomes silence.
std::vector<std::int16_t> toPcm16(const std::vector<float>& samples);

} // namespace vexl
