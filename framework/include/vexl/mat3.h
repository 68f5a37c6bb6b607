#pragma once

#include <array>

namespace vexl {

// 3x3 matrix stored row by row; points are column vectors (x, y, 1),
// so a translation sits in elements 2 and 5.
struct Mat3 {
    std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    static Mat3 identity() { return Mat3{}; }
    float operator()(int row, int column) const { return m[row * 3 + column]; }
    float& operator()(int row, int column) { return m[row * 3 + column]; }
    // Product computed in double precision, stored as float.
    friend Mat3 operator*(const Mat3& a, const Mat3& b);
    friend bool operator==(const Mat3&, const Mat3&) = default;
};

} // namespace vexl
