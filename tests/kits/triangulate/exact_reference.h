#pragma once

#include <zrtri/point.h>

#include <boost/multiprecision/cpp_int.hpp>

#include <cmath>
#include <cstdint>
#include <stdexcept>

// Exact integer arithmetic to check the kit's signs and areas against.
namespace zrtri::test {

using Integer = boost::multiprecision::cpp_int;

// mantissa * 2^(exponent + shift) as an integer; throws when that is not a whole number.
inline Integer scaledInteger(double mantissa, long exponent, long shift)
{
    if (mantissa == 0.0) {
        return 0;
    }
    int e = 0;
    const double m = std::frexp(mantissa, &e);
    Integer value = static_cast<std::int64_t>(std::ldexp(m, 53));
    const long bits = e - 53 + exponent + shift;
    if (bits >= 0) {
        return value << static_cast<unsigned>(bits);
    }
    if (boost::multiprecision::lsb(boost::multiprecision::abs(value)) < static_cast<unsigned long>(-bits)) {
        throw std::logic_error("not a multiple of the scale");
    }
    return value >> static_cast<unsigned>(-bits);
}

// Every double is a whole multiple of 2^-1074.
inline Integer exactly(double x)
{
    return scaledInteger(x, 0, 1074);
}

inline int signOf(const Integer& v)
{
    return v.sign();
}

// Twice the signed area of the triangle a, b, c (scaled by 2^2148).
inline Integer twiceArea(const Point& a, const Point& b, const Point& c)
{
    const Integer ax = exactly(a.x), ay = exactly(a.y);
    return (exactly(b.x) - ax) * (exactly(c.y) - ay) - (exactly(b.y) - ay) * (exactly(c.x) - ax);
}

inline int orientationSign(const Point& a, const Point& b, const Point& c)
{
    return signOf(twiceArea(a, b, c));
}

inline int inCircleSign(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const Integer dx = exactly(d.x), dy = exactly(d.y);
    const Integer adx = exactly(a.x) - dx, ady = exactly(a.y) - dy;
    const Integer bdx = exactly(b.x) - dx, bdy = exactly(b.y) - dy;
    const Integer cdx = exactly(c.x) - dx, cdy = exactly(c.y) - dy;
    const Integer det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                        (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                        (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
    return signOf(det);
}

} // namespace zrtri::test
