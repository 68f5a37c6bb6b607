#pragma once

#include <cmath>
#include <numbers>

namespace zrspine::detail {

inline constexpr float kDegRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadDeg = 180.0f / std::numbers::pi_v<float>;

inline float cosDeg(float degrees) { return std::cos(degrees * kDegRad); }
inline float sinDeg(float degrees) { return std::sin(degrees * kDegRad); }

// The same angle in [-180, 180), as the format's runtimes wrap it: a half turn either way is -180, so keys
// and mixes half a turn apart turn backward. Whole turns are counted from the angle's float quotient.
inline float wrapDegrees(float degrees)
{
    const double turns = std::floor(static_cast<double>(degrees / 360.0f) + 0.5);
    return degrees - static_cast<float>(turns * 360.0);
}

inline float signum(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

} // namespace zrspine::detail
