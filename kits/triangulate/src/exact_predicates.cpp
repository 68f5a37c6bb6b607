#include "exact_predicates.h"

#include "exact_arithmetic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace zrtri {
namespace {

using exact::Expansion;
using exact::WideReal;

// A coordinate difference as its rounded value and the rounding error (exact while the
// difference is finite).
struct Difference {
    double hi;
    double lo;
};

Difference differenceOf(double a, double b)
{
    const auto [hi, lo] = exact::twoSum(a, -b);
    return {hi, lo};
}

// The e with |value| in [2^(e-1), 2^e), for non-zero finite values; read from the bits
// where the value is normal.
int exponentOf(double value)
{
    const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7ff);
    if (biased != 0) {
        return biased - 1022;
    }
    int e = 0;
    std::frexp(value, &e);
    return e;
}

// value * 2^exponent, exact when the result is a normal number: a power of two is a normal
// double from 2^-1022 to 2^1023, and larger scales are applied in two steps.
double timesPowerOfTwo(double value, int exponent)
{
    const auto power = [](int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); };
    if (exponent > 1023) {
        return value * power(exponent / 2) * power(exponent - exponent / 2);
    }
    return value * power(exponent);
}

// The binary exponents of the largest and of the smallest non-zero parts of some differences
// (|x| in [2^(e-1), 2^e)); none when all are zero.
struct ExponentRange {
    int largest = INT_MIN;
    int smallest = INT_MAX;

    void include(double value)
    {
        if (value != 0.0) {
            const int e = exponentOf(value);
            largest = std::max(largest, e);
            smallest = std::min(smallest, e);
        }
    }
    void include(const Difference& d)
    {
        include(d.hi);
        include(d.lo);
    }
    bool empty() const { return largest == INT_MIN; }
};

// The window of exponents that plain double expansions of a determinant of the given degree
// can take exactly, once the differences are scaled by a power of two (exact, as long as
// they stay normal numbers) to put the largest part just below 2^top: every product is then
// below 2^(degree x top) times the few thousand terms summed, and a multiple of 2^-1074, so
// that neither overflow nor underflow loses a bit. Differences that span more than the window
// are evaluated with wide exponents instead.
struct Window {
    int top;
    int bottom;
};
constexpr Window kDegreeTwo{500, -484};
constexpr Window kDegreeFour{248, -215};

bool fits(const ExponentRange& range, const Window& window)
{
    return range.largest - range.smallest <= window.top - window.bottom;
}

template <typename Real>
using DifferenceExpansion = Expansion<Real, 2>;

template <typename Real>
DifferenceExpansion<Real> expansionOf(const Difference& d, int scale)
{
    DifferenceExpansion<Real> e;
    if constexpr (std::is_same_v<Real, double>) {
        e.add(timesPowerOfTwo(d.lo, scale));
        e.add(timesPowerOfTwo(d.hi, scale));
    } else {
        e.add(WideReal::of(d.lo));
        e.add(WideReal::of(d.hi));
    }
    return e;
}

// ux * vy - uy * vx.
template <typename Real>
Expansion<Real, 16> crossProduct(const DifferenceExpansion<Real>& ux, const DifferenceExpansion<Real>& uy, const DifferenceExpansion<Real>& vx,
                                 const DifferenceExpansion<Real>& vy)
{
    Expansion<Real, 16> det;
    det.add(ux.times(vy));
    det.subtract(uy.times(vx));
    return det;
}

// Sign of bx * cy - by * cx for differences from a common point, x and y each scaled.
template <typename Real>
int orientationSign(const std::array<Difference, 4>& d, int scaleX, int scaleY)
{
    return crossProduct(expansionOf<Real>(d[0], scaleX), expansionOf<Real>(d[1], scaleY),
                        expansionOf<Real>(d[2], scaleX), expansionOf<Real>(d[3], scaleY))
        .sign();
}

// Sign of the in-circle determinant of the differences (ax, ay, bx, by, cx, cy) from d.
template <typename Real>
int inCircleSign(const std::array<Difference, 6>& d, int scale)
{
    std::array<DifferenceExpansion<Real>, 6> e;
    for (std::size_t i = 0; i < 6; ++i) {
        e[i] = expansionOf<Real>(d[i], scale);
    }
    const auto lift = [&](std::size_t p) {
        Expansion<Real, 16> l;
        l.add(e[2 * p].times(e[2 * p]));
        l.add(e[2 * p + 1].times(e[2 * p + 1]));
        return l;
    };
    const auto cross = [&](std::size_t p, std::size_t q) {
        return crossProduct(e[2 * p], e[2 * p + 1], e[2 * q], e[2 * q + 1]);
    };
    Expansion<Real, 3 * 2 * 16 * 16> det;
    det.add(lift(0).times(cross(1, 2)));
    det.add(lift(1).times(cross(2, 0)));
    det.add(lift(2).times(cross(0, 1)));
    return det.sign();
}

} // namespace

int exactOrientation(const Point& a, const Point& b, const Point& c)
{
    const std::array<Difference, 4> d{differenceOf(b.x, a.x), differenceOf(b.y, a.y), differenceOf(c.x, a.x),
                                      differenceOf(c.y, a.y)};
    // The sign is kept when all x or all y differences are scaled by one power of two.
    ExponentRange x;
    ExponentRange y;
    x.include(d[0]);
    x.include(d[2]);
    y.include(d[1]);
    y.include(d[3]);
    if (x.empty() || y.empty()) {
        return 0;
    }
    if (fits(x, kDegreeTwo) && fits(y, kDegreeTwo)) {
        return orientationSign<double>(d, kDegreeTwo.top - x.largest, kDegreeTwo.top - y.largest);
    }
    return orientationSign<WideReal>(d, 0, 0);
}

int exactInCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const std::array<Difference, 6> diff{differenceOf(a.x, d.x), differenceOf(a.y, d.y), differenceOf(b.x, d.x),
                                         differenceOf(b.y, d.y), differenceOf(c.x, d.x), differenceOf(c.y, d.y)};
    // One scale for both axes: the lifted terms add squares of x and y.
    ExponentRange range;
    for (const Difference& part : diff) {
        range.include(part);
    }
    if (range.empty()) {
        return 0;
    }
    if (fits(range, kDegreeFour)) {
        return inCircleSign<double>(diff, kDegreeFour.top - range.largest);
    }
    return inCircleSign<WideReal>(diff, 0);
}

} // namespace zrtri
