#include "predicates.h"

#include <zrtri/predicate_arithmetic.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zrtri {
namespace {

PredicateArithmetic arithmetic = PredicateArithmetic::Adaptive;

// Forward error bounds of the plain double evaluations (Shewchuk's filter constants):
// a result smaller than bound x sum of magnitudes may have the wrong sign.
constexpr double kEpsilon = 1.1102230246251565e-16; // 2^-53
constexpr double kOrientationBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// When the magnitudes of an evaluation's terms sum to a value in this range, no product
// overflowed, a product that underflowed is too small to change the sum's rounding, and the
// error bound is a normal number: the result is then the scaled evaluation's times a power of
// two, rounding included, and has the same sign. (Only where scaling itself drops bits, for
// offsets of one test some 2^1000 apart, do the two differ; the plain one is then the closer.)
constexpr double kSmallestSafeMagnitude = 0x1p-900;
constexpr double kLargestSafeMagnitude = 0x1p+900;

// A determinant and the sum of the magnitudes of its terms, which sizes its error bound.
struct Evaluation {
    double det;
    double magnitude;
};

bool inSafeRange(double magnitude)
{
    return magnitude >= kSmallestSafeMagnitude && magnitude <= kLargestSafeMagnitude;
}

int sign(const Evaluation& e, double boundFactor)
{
    const double bound = boundFactor * e.magnitude;
    if (e.det > bound) {
        return 1;
    }
    if (e.det < -bound) {
        return -1;
    }
    return 0;
}

double largestMagnitude(std::initializer_list<double> values)
{
    double largest = 0.0;
    for (const double v : values) {
        largest = std::max(largest, std::abs(v));
    }
    return largest;
}

// Differences of two points b and c from a third point.
struct Offsets {
    double bx, by, cx, cy;
};

Evaluation evaluateOrientation(const Offsets& o)
{
    const double left = o.bx * o.cy;
    const double right = o.by * o.cx;
    return {left - right, std::abs(left) + std::abs(right)};
}

// Differences of a, b and c from d.
struct InCircleOffsets {
    double adx, ady, bdx, bdy, cdx, cdy;
};

Evaluation evaluateInCircle(const InCircleOffsets& o)
{
    const double bdxcdy = o.bdx * o.cdy;
    const double cdxbdy = o.cdx * o.bdy;
    const double aLift = o.adx * o.adx + o.ady * o.ady;
    const double cdxady = o.cdx * o.ady;
    const double adxcdy = o.adx * o.cdy;
    const double bLift = o.bdx * o.bdx + o.bdy * o.bdy;
    const double adxbdy = o.adx * o.bdy;
    const double bdxady = o.bdx * o.ady;
    const double cLift = o.cdx * o.cdx + o.cdy * o.cdy;

    const double det = aLift * (bdxcdy - cdxbdy) + bLift * (cdxady - adxcdy) + cLift * (adxbdy - bdxady);
    const double permanent = (std::abs(bdxcdy) + std::abs(cdxbdy)) * aLift +
                             (std::abs(cdxady) + std::abs(adxcdy)) * bLift +
                             (std::abs(adxbdy) + std::abs(bdxady)) * cLift;
    return {det, permanent};
}

// The dot product of the two offsets.
Evaluation evaluateDot(const Offsets& o)
{
    const double first = o.bx * o.cx;
    const double second = o.by * o.cy;
    return {first + second, std::abs(first) + std::abs(second)};
}

} // namespace

void setPredicateArithmetic(PredicateArithmetic newArithmetic)
{
    arithmetic = newArithmetic;
}

int scaleExponent(double largestMagnitude)
{
    int exponent = 0;
    std::frexp(largestMagnitude, &exponent);
    return exponent;
}

int orientation(const Point& a, const Point& b, const Point& c)
{
    const Offsets o{b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y};
    if (arithmetic != PredicateArithmetic::Scaled) {
        const Evaluation plain = evaluateOrientation(o);
        // Both products are exactly zero when each has a zero factor: collinear along an axis.
        if (arithmetic == PredicateArithmetic::Plain || inSafeRange(plain.magnitude) ||
            ((o.bx == 0.0 || o.cy == 0.0) && (o.by == 0.0 || o.cx == 0.0))) {
            return sign(plain, kOrientationBound);
        }
    }
    // The sign is kept when all x or all y differences are scaled by one power of two, so each
    // axis is brought near 1.
    const int ex = scaleExponent(largestMagnitude({o.bx, o.cx}));
    const int ey = scaleExponent(largestMagnitude({o.by, o.cy}));
    const Offsets scaled{std::ldexp(o.bx, -ex), std::ldexp(o.by, -ey), std::ldexp(o.cx, -ex), std::ldexp(o.cy, -ey)};
    return sign(evaluateOrientation(scaled), kOrientationBound);
}

int inCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const InCircleOffsets o{a.x - d.x, a.y - d.y, b.x - d.x, b.y - d.y, c.x - d.x, c.y - d.y};
    if (arithmetic != PredicateArithmetic::Scaled) {
        const Evaluation plain = evaluateInCircle(o);
        if (arithmetic == PredicateArithmetic::Plain || inSafeRange(plain.magnitude)) {
            return sign(plain, kInCircleBound);
        }
    }
    // One scale for both axes: the lifted terms add squares of x and y.
    const int e = scaleExponent(largestMagnitude({o.adx, o.ady, o.bdx, o.bdy, o.cdx, o.cdy}));
    const InCircleOffsets scaled{std::ldexp(o.adx, -e), std::ldexp(o.ady, -e), std::ldexp(o.bdx, -e),
                                 std::ldexp(o.bdy, -e), std::ldexp(o.cdx, -e), std::ldexp(o.cdy, -e)};
    return sign(evaluateInCircle(scaled), kInCircleBound);
}

bool turnsBack(const Point& p, const Point& q, const Point& r)
{
    if (orientation(p, q, r) != 0) {
        return false;
    }
    const Offsets o{p.x - q.x, p.y - q.y, r.x - q.x, r.y - q.y};
    if (arithmetic != PredicateArithmetic::Scaled) {
        const Evaluation plain = evaluateDot(o);
        if (arithmetic == PredicateArithmetic::Plain || inSafeRange(plain.magnitude)) {
            return plain.det > 0.0;
        }
    }
    const int e = scaleExponent(largestMagnitude({o.bx, o.by, o.cx, o.cy}));
    const Offsets scaled{std::ldexp(o.bx, -e), std::ldexp(o.by, -e), std::ldexp(o.cx, -e), std::ldexp(o.cy, -e)};
    return evaluateDot(scaled).det > 0.0;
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
