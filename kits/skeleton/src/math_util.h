#pragma once

#include <cmath>
#include <numbers>

namespace zrspine::detail {

inline constexpr float kDegRad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRadDeg = 180.0f / std::numbers::pi_v<float>;

inline float cosDeg(float degrees) { return std::cos(degrees * kDegRad); }
inline float sinDeg(float degrees) { return std::sin(degrees * kDegRad); }

// The same angle in (-180, 180].
inline float wrapDegrees(float degrees) { return degrees - 360.0f * std::ceil(degrees / 360.0f - 0.5f); }

inline float signum(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

} // namespace zrspine::detail
