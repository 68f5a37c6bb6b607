#pragma once

#include <ostream>

namespace vexl {

// A point or size in virtual units unless a caller says otherwise.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
    Vec2() = default;
    Vec2(double x, double y) : x(x), y(y) {}
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Written as "[x=1.5, y=-2]" in the stream's current number format.
std::ostream& operator<<(std::ostream& out, const Vec2& v);

} // namespace vexl
