#pragma once

#include <vexl/primitives.h>

#include <ostream>

// One pixel of the window's back buffer, for GL read-back tests.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// Pixel (x, y) in window pixels, origin top left as vexl::readPixel takes it.
inline Rgb pixel(int x, int y) {
    unsigned char r = 0, g = 0, b = 0;
    vexl::readPixel(x, y, r, g, b);
    return {r, g, b};
}
