#pragma once

#include <cstdint>
#include <limits>

// a + b held at the ends of the 32-bit range: counters and scores that players can
// drive up (or that a per-user file hands in near the limit) stop there instead of
// wrapping around.
inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    std::int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    }
    return sum;
}
