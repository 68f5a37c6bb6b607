#include "predicates.h"

#include "exact_predicates.h"

#include <zrtri/predicate_arithmetic.h>

#include <algorithm>
#include <cmath>

namespace zrtri {
namespace {

PredicateArithmetic arithmetic = PredicateArithmetic::Adaptive;

// Forward error bounds of the plain double evaluations (Shewchuk's filter constants):
// a result smaller than bound x sum of magnitudes may have the wrong sign. The in-circle bound
// also allows for products that underflow, as long as the lifted terms are at most
// kLargestLiftRatio times that sum: each underflow loses at most 2^-1075, times a lifted term.
constexpr double kEpsilon = 1.1102230246251565e-16; // 2^-53
constexpr double kOrientationBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kInCircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon + 0x1p-70;
constexpr double kLargestLiftRatio = 0x1p+1000;

// When the magnitudes of an evaluation's terms sum to a value in this range, no product
// overflowed and the error of a product that underflowed (at most 2^-1075 each) is far
// below the error bound; outside it, the exact evaluation decides.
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

struct InCircleEvaluation {
    Evaluation plain;
    double lifts; // sum of the three lifted terms
};

InCircleEvaluation evaluateInCircle(const InCircleOffsets& o)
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
    return {{det, permanent}, aLift + bLift + cLift};
}

} // namespace

void setPredicateArithmetic(PredicateArithmetic newArithmetic)
{
    arithmetic = newArithmetic;
}

int orientation(const Point& a, const Point& b, const Point& c)
{
    if (arithmetic == PredicateArithmetic::Exact) {
        return exactOrientation(a, b, c);
    }
    const Offsets o{b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y};
    const Evaluation plain = evaluateOrientation(o);
    if (arithmetic == PredicateArithmetic::Plain) {
        return sign(plain, kOrientationBound);
    }
    if (inSafeRange(plain.magnitude)) {
        if (const int s = sign(plain, kOrientationBound); s != 0) {
            return s;
        }
    }
    // Both products are exactly zero when each has a zero factor: collinear along an axis
    // (a rounded difference is zero only for equal coordinates).
    if ((o.bx == 0.0 || o.cy == 0.0) && (o.by == 0.0 || o.cx == 0.0)) {
        return 0;
    }
    return exactOrientation(a, b, c);
}

int inCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    if (arithmetic == PredicateArithmetic::Exact) {
        return exactInCircle(a, b, c, d);
    }
    const InCircleOffsets o{a.x - d.x, a.y - d.y, b.x - d.x, b.y - d.y, c.x - d.x, c.y - d.y};
    const InCircleEvaluation e = evaluateInCircle(o);
    if (arithmetic == PredicateArithmetic::Plain) {
        return sign(e.plain, kInCircleBound);
    }
    if (inSafeRange(e.plain.magnitude) && e.lifts <= e.plain.magnitude * kLargestLiftRatio) {
        if (const int s = sign(e.plain, kInCircleBound); s != 0) {
            return s;
        }
    }
    return exactInCircle(a, b, c, d);
}

bool turnsBack(const Point& p, const Point& q, const Point& r)
{
    if (orientation(p, q, r) != 0) {
        return false;
    }
    // On one line through q, p and r lie on the same side exactly when their coordinates do
    // on an axis along which the line moves.
    if (p.x != q.x) {
        return (p.x < q.x) == (r.x < q.x) && r.x != q.x;
    }
    return (p.y < q.y) == (r.y < q.y) && r.y != q.y;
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
