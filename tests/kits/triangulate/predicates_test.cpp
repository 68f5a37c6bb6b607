#include "exact_arithmetic.h"
#include "exact_predicates.h"
#include "predicates.h"

#include "exact_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zrtri {
namespace {

using exact::Expansion;
using exact::WideReal;
using test::Integer;

// Components scaled by 2^kWideShift are whole numbers for every exponent the tests reach.
constexpr long kWideShift = 4600;

Integer exactValue(double part)
{
    return test::scaledInteger(part, 0, kWideShift);
}

Integer exactValue(const WideReal& part)
{
    return test::scaledInteger(part.mantissa, part.exponent, kWideShift);
}

// The expansion's invariant: non-zero parts in increasing magnitude whose bits do not overlap.
// Returns their exact sum.
template <typename Real, std::size_t Capacity>
Integer checkedSum(const Expansion<Real, Capacity>& e)
{
    Integer sum = 0;
    Integer previous = 0;
    for (const Real& part : e.parts()) {
        const Integer value = exactValue(part);
        EXPECT_NE(value, 0) << "zero part kept";
        if (previous != 0 && value != 0) {
            EXPECT_LT(boost::multiprecision::msb(abs(previous)), boost::multiprecision::lsb(abs(value)))
                << "parts overlap or are out of order";
        }
        previous = value;
        sum += value;
    }
    return sum;
}

// Random doubles with exponents in [lowest, highest], often equal or nearly equal to earlier
// ones so that sums cancel.
class RandomReals {
public:
    RandomReals(std::uint32_t seed, int lowest, int highest) : random_(seed), exponent_(lowest, highest) {}

    double next()
    {
        std::uniform_real_distribution<double> mantissa(0.5, 1.0);
        double value = std::ldexp(mantissa(random_), exponent_(random_));
        if (!drawn_.empty() && random_() % 2 == 0) {
            const double earlier = drawn_[random_() % drawn_.size()];
            value = random_() % 2 == 0 ? earlier : std::nextafter(earlier, 0.0);
        }
        if (random_() % 2 == 0) {
            value = -value;
        }
        drawn_.push_back(value);
        return value;
    }

private:
    std::mt19937 random_;
    std::uniform_int_distribution<int> exponent_;
    std::vector<double> drawn_;
};

template <typename Real>
Real realOf(double value)
{
    if constexpr (std::is_same_v<Real, double>) {
        return value;
    } else {
        return WideReal::of(value);
    }
}

// Sums of products of sums, with the exact value alongside.
template <typename Real>
void expectExactSumsAndProducts(int lowest, int highest)
{
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        RandomReals reals(seed, lowest, highest);
        const auto sumOfThree = [&](Integer& exactSum) {
            Expansion<Real, 3> e;
            exactSum = 0;
            for (int k = 0; k < 3; ++k) {
                const double value = reals.next();
                e.add(realOf<Real>(value));
                exactSum += exactValue(value);
            }
            return e;
        };
        Integer a = 0;
        Integer b = 0;
        Integer c = 0;
        Integer d = 0;
        const Expansion<Real, 3> ea = sumOfThree(a);
        const Expansion<Real, 3> eb = sumOfThree(b);
        const Expansion<Real, 3> ec = sumOfThree(c);
        const Expansion<Real, 3> ed = sumOfThree(d);
        Expansion<Real, 36> det;
        det.add(ea.times(eb));
        det.subtract(ec.times(ed));
        // Values are scaled by 2^kWideShift once per factor.
        const Integer expected = a * b - c * d;
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(checkedSum(det) << kWideShift, expected);
        EXPECT_EQ(det.sign(), expected.sign());
        Expansion<Real, 72> cancelled;
        cancelled.add(det);
        cancelled.subtract(det);
        EXPECT_EQ(cancelled.sign(), 0);
        EXPECT_TRUE(cancelled.parts().empty());
    }
}

TEST(ExactArithmetic, DoubleExpansionsHoldSumsAndProductsExactlyInsideTheDoubleRange)
{
    expectExactSumsAndProducts<double>(-300, 300);
}

TEST(ExactArithmetic, WideExpansionsHoldSumsAndProductsExactlyAcrossTheWholeDoubleRange)
{
    // Subnormals to the largest doubles: products reach far beyond the double range.
    expectExactSumsAndProducts<WideReal>(-1073, 1024);
}

struct PointSource {
    std::string name;
    std::function<Point(std::mt19937&)> draw;
};

std::vector<PointSource> pointSources()
{
    std::vector<PointSource> sources;
    // Points of a small lattice scaled and shifted, where rounding puts collinear and
    // co-circular points a few ulps off.
    for (const double scale : {0.01, 0.02, 1e-6, 1e5}) {
        for (const double offset : {0.0, 1234.57}) {
            sources.push_back({"lattice_x" + std::to_string(scale) + "_plus" + std::to_string(offset),
                               [=](std::mt19937& random) {
                                   std::uniform_int_distribution<int> cell(0, 6);
                                   return Point{cell(random) * scale + offset, cell(random) * scale - offset};
                               }});
        }
    }
    // Points on one line, a few ulps to either side.
    sources.push_back({"ulps_off_a_line", [](std::mt19937& random) {
                           std::uniform_real_distribution<double> t(-1000.0, 1000.0);
                           double x = t(random);
                           double y = 0.3 * x + 7.0;
                           for (int k = static_cast<int>(random() % 5); k > 0; --k) {
                               y = std::nextafter(y, random() % 2 == 0 ? 1e300 : -1e300);
                           }
                           return Point{x, y};
                       }});
    // Coordinates from the largest doubles down to subnormals, with offsets of a few ulps:
    // products far outside the double range, and differences whose rounding error is many
    // orders below their value.
    sources.push_back({"whole_range", [](std::mt19937& random) {
                           const auto coordinate = [&] {
                               const double bases[] = {0.0, 0x1.8p1020, -0x1.4p1020, 0x1p-1074, 3.0, 0x1.2p-1000,
                                                       0x1.8p500, -0x1.8p-500};
                               double v = bases[random() % 8];
                               for (int k = static_cast<int>(random() % 3); k > 0; --k) {
                                   v = std::nextafter(v, random() % 2 == 0 ? 1e300 : -1e300);
                               }
                               return v;
                           };
                           const double x = coordinate();
                           return Point{x, coordinate()};
                       }});
    return sources;
}

TEST(ExactPredicates, SignsMatchExactIntegerArithmetic)
{
    for (const PointSource& source : pointSources()) {
        SCOPED_TRACE(source.name);
        std::mt19937 random(17);
        int failures = 0;
        for (int k = 0; k < 400 && failures < 5; ++k) {
            const Point a = source.draw(random);
            const Point b = source.draw(random);
            const Point c = source.draw(random);
            const Point d = source.draw(random);
            const int orient = test::orientationSign(a, b, c);
            const int circle = test::inCircleSign(a, b, c, d);
            const bool ok = exactOrientation(a, b, c) == orient && orientation(a, b, c) == orient &&
                            exactInCircle(a, b, c, d) == circle && inCircle(a, b, c, d) == circle;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << std::hexfloat << "a " << a.x << ", " << a.y << "  b " << b.x << ", " << b.y << "  c "
                              << c.x << ", " << c.y << "  d " << d.x << ", " << d.y << ": orientation "
                              << exactOrientation(a, b, c) << "/" << orientation(a, b, c) << " want " << orient
                              << ", in-circle " << exactInCircle(a, b, c, d) << "/" << inCircle(a, b, c, d)
                              << " want " << circle;
            }
        }
    }
}

TEST(ExactPredicates, InCircleSignHoldsWhenALiftedProductUnderflows)
{
    // a is 2^510 from d, lifting its term to 2^1020, while the products of b's and c's tiny
    // x offsets with their y offsets fall to a subnormal ulp and round to the same value: the
    // rounded determinant keeps only the small terms of b and c, of the opposite sign.
    const double eta = 0x1p-1074;
    const double u = 0x1p-200;
    const double v = u * (1.0 - 0x1p-12);
    const Point d{0.0, 0.0};
    const Point a{0x1p510, 0.0};
    const Point b{1.3 * (eta / v), u};
    const Point c{0.9 * (eta / u), v};
    ASSERT_EQ(test::inCircleSign(a, b, c, d), 1);
    EXPECT_EQ(inCircle(a, b, c, d), 1);
    EXPECT_EQ(exactInCircle(a, b, c, d), 1);
}

TEST(Predicates, TurnsBackOnlyAlongTheLineItCameFrom)
{
    const Point q{1e-300, 2e-300};
    EXPECT_TRUE(turnsBack({0, 0}, q, {0.5e-300, 1e-300}));
    EXPECT_TRUE(turnsBack({0, 0}, q, {-1e-300, -2e-300}));
    EXPECT_FALSE(turnsBack({0, 0}, q, {2e-300, 4e-300}));
    EXPECT_FALSE(turnsBack({0, 0}, q, {0.5e-300, 1.1e-300}));
    EXPECT_TRUE(turnsBack({5, 0}, {5, 10}, {5, 3}));
    EXPECT_FALSE(turnsBack({5, 0}, {5, 10}, {5, 13}));
}

} // namespace
} // namespace zrtri
