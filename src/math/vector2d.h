#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>

// A vector of the game's world units (x to the right, y downward).
struct Vector2d {
    double x = 0.0;
    double y = 0.0;

    constexpr Vector2d() = default;
    constexpr explicit Vector2d(double v) : x(v), y(v) {}
    constexpr Vector2d(double x_, double y_) : x(x_), y(y_) {}

    constexpr void set(double x_, double y_) {
        x = x_;
        y = y_;
    }

    constexpr Vector2d& operator+=(const Vector2d& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2d& operator-=(const Vector2d& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // A scalar is added to, or subtracted from, both components.
    constexpr Vector2d& operator+=(double s) {
        x += s;
        y += s;
        return *this;
    }
    constexpr Vector2d& operator-=(double s) {
        x -= s;
        y -= s;
        return *this;
    }
    constexpr Vector2d& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2d& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr Vector2d& operator++() { return *this += 1.0; }
    constexpr Vector2d& operator--() { return *this -= 1.0; }

    constexpr double dot(const Vector2d& o) const { return x * o.x + y * o.y; }
    constexpr double lengthSquared() const { return x * x + y * y; }
    double length() const { return std::sqrt(lengthSquared()); }
    // Callers normalise non-zero vectors only: the zero vector gives NaN components.
    Vector2d normalized() const {
        const double l = length();
        return {x / l, y / l};
    }

    // Each component truncated toward zero to a 16-bit integer, then as float.
    // Components beyond that range are held at its ends.
    std::pair<float, float> toFloatPair() const { return {toShortFloat(x), toShortFloat(y)}; }

private:
    static float toShortFloat(double v) {
        constexpr double low = std::numeric_limits<std::int16_t>::min();
        constexpr double high = std::numeric_limits<std::int16_t>::max();
        if (std::isnan(v)) {
            return 0.0f;
        }
        return static_cast<float>(std::trunc(v < low ? low : (v > high ? high : v)));
    }
};

constexpr Vector2d operator+(Vector2d a, const Vector2d& b) { return a += b; }
constexpr Vector2d operator-(Vector2d a, const Vector2d& b) { return a -= b; }
constexpr Vector2d operator*(Vector2d v, double s) { return v *= s; }
constexpr Vector2d operator*(double s, Vector2d v) { return v *= s; }
constexpr Vector2d operator/(Vector2d v, double s) { return v /= s; }
// There is no ==: callers compare with != (a NaN component always differs).
constexpr bool operator!=(const Vector2d& a, const Vector2d& b) { return a.x != b.x || a.y != b.y; }

// The two numbers as the stream writes doubles, separated by one blank.
inline std::ostream& operator<<(std::ostream& out, const Vector2d& v) { return out << v.x << ' ' << v.y; }
