#include "predicates.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zrtri {
namespace {

// Forward error bounds of the plain double evaluations (Shewchuk's filter constants):
// a result smaller than bound x sum of magnitudes may have the wrong sign.
constexpr double kEpsilon = 1.1102230246251565e-16; // 2^-53
constexpr double kOrientationBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

double largestMagnitude(std::initializer_list<double> values)
{
    double largest = 0.0;
    for (const double v : values) {
        largest = std::max(largest, std::abs(v));
    }
    return largest;
}

} // namespace

int scaleExponent(double largestMagnitude)
{
    int exponent = 0;
    std::frexp(largestMagnitude, &exponent);
    return exponent;
}

int orientation(const Point& a, const Point& b, const Point& c)
{
    // The sign is kept when all x or all y differences are scaled by one power of two, so each
    // axis is brought near 1: products of coordinates near the ends of the double range would
    // overflow to infinity or underflow to zero.
    const int ex = scaleExponent(largestMagnitude({b.x - a.x, c.x - a.x}));
    const int ey = scaleExponent(largestMagnitude({b.y - a.y, c.y - a.y}));
    const double left = std::ldexp(b.x - a.x, -ex) * std::ldexp(c.y - a.y, -ey);
    const double right = std::ldexp(b.y - a.y, -ey) * std::ldexp(c.x - a.x, -ex);
    const double det = left - right;
    const double bound = kOrientationBound * (std::abs(left) + std::abs(right));
    if (det > bound) {
        return 1;
    }
    if (det < -bound) {
        return -1;
    }
    return 0;
}

int inCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    // One scale for both axes: the lifted terms add squares of x and y.
    const int e = scaleExponent(
        largestMagnitude({a.x - d.x, a.y - d.y, b.x - d.x, b.y - d.y, c.x - d.x, c.y - d.y}));
    const double adx = std::ldexp(a.x - d.x, -e);
    const double ady = std::ldexp(a.y - d.y, -e);
    const double bdx = std::ldexp(b.x - d.x, -e);
    const double bdy = std::ldexp(b.y - d.y, -e);
    const double cdx = std::ldexp(c.x - d.x, -e);
    const double cdy = std::ldexp(c.y - d.y, -e);

    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double aLift = adx * adx + ady * ady;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double bLift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double cLift = cdx * cdx + cdy * cdy;

    const double det = aLift * (bdxcdy - cdxbdy) + bLift * (cdxady - adxcdy) + cLift * (adxbdy - bdxady);
    const double permanent = (std::abs(bdxcdy) + std::abs(cdxbdy)) * aLift +
                             (std::abs(cdxady) + std::abs(adxcdy)) * bLift +
                             (std::abs(adxbdy) + std::abs(bdxady)) * cLift;
    const double bound = kInCircleBound * permanent;
    if (det > bound) {
        return 1;
    }
    if (det < -bound) {
        return -1;
    }
    return 0;
}

bool turnsBack(const Point& p, const Point& q, const Point& r)
{
    if (orientation(p, q, r) != 0) {
        return false;
    }
    const int e = scaleExponent(largestMagnitude({p.x - q.x, r.x - q.x, p.y - q.y, r.y - q.y}));
    const double dot = std::ldexp(p.x - q.x, -e) * std::ldexp(r.x - q.x, -e) +
                       std::ldexp(p.y - q.y, -e) * std::ldexp(r.y - q.y, -e);
    return dot > 0.0;
}

bool onSegment(const Point& a, const Point& b, const Point& p)
{
    return orientation(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
           p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const int o1 = orientation(a, b, c);
    const int o2 = orientation(a, b, d);
    const int o3 = orientation(c, d, a);
    const int o4 = orientation(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) {
        return true;
    }
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
           (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

} // namespace zrtri
