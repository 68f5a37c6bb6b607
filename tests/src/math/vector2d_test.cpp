/*
 * Checks the arithmetic, length, text output, comparison and float conversion of a two-component
 * vector. Most results go through one helper that compares both components.
 */
#include "math/vector2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Allows the few units of rounding that EXPECT_DOUBLE_EQ accepts, so results such as 0.6 need not
// match bit for bit.
void expectVector(const Vector2d& v, double x, double y) {
    EXPECT_DOUBLE_EQ(v.x, x);
    EXPECT_DOUBLE_EQ(v.y, y);
}

TEST(Vector2dTest, LengthNormalizedAndStreamOutput) {
    const Vector2d v(3, 4);
    EXPECT_DOUBLE_EQ(v.length(), 5.0);
    EXPECT_DOUBLE_EQ(v.lengthSquared(), 25.0);
    expectVector(v.normalized(), 0.6, 0.8);
    std::ostringstream out;
    out << v << '|' << Vector2d(-1.5, 0.25);
    EXPECT_EQ(out.str(), "3 4|-1.5 0.25");

    // A zero vector has no direction: normalizing gives NaN instead of an error, so callers have
    // to rule out length 0 themselves.
    const Vector2d zero = Vector2d().normalized();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y));
}

TEST(Vector2dTest, Arithmetic) {
    const Vector2d a(1, 2);
    const Vector2d b(3, -5);
    expectVector(Vector2d(7), 7, 7);
    expectVector(a + b, 4, -3);
    expectVector(a - b, -2, 7);
    expectVector(a * 3, 3, 6);
    expectVector(3 * a, 3, 6);
    expectVector(b / 2, 1.5, -2.5);
    // 1 * 3 + 2 * -5 = -7.
    EXPECT_DOUBLE_EQ(a.dot(b), -7.0);

    // The same vector runs through the whole chain, so each expected value builds on the line
    // before and the order matters.
    Vector2d c = a;
    expectVector(c += 2.0, 3, 4);   // a scalar goes to both components
    expectVector(c -= 0.5, 2.5, 3.5);
    expectVector(c += b, 5.5, -1.5);
    expectVector(c -= b, 2.5, 3.5);
    expectVector(c *= 2, 5, 7);
    expectVector(c /= 4, 1.25, 1.75);
    expectVector(++c, 2.25, 2.75);
    expectVector(--c, 1.25, 1.75);
    c.set(-8, 9);
    expectVector(c, -8, 9);
}

TEST(Vector2dTest, InequalityIsExactAndNanAlwaysDiffers) {
    EXPECT_FALSE(Vector2d(1.5, 2) != Vector2d(1.5, 2));
    EXPECT_TRUE(Vector2d(1.5, 2) != Vector2d(1.5, 2.0000001));
    EXPECT_TRUE(Vector2d(1.5, 2) != Vector2d(1.6, 2));
    const Vector2d n(std::nan(""), 0);
    // NaN is unequal to itself, so a vector holding one differs even from itself.
    EXPECT_TRUE(n != n);
}

TEST(Vector2dTest, FloatPairTruncatesTowardZeroWithinShortRange) {
    const struct {
        double in;
        float out;
    } cases[] = {
        {3.9, 3.0f}, {-3.9, -3.0f}, {0.5, 0.0f}, {32767.9, 32767.0f}, {-32768.5, -32768.0f},
        {1e9, 32767.0f}, {-1e9, -32768.0f}, // beyond the range: held at its ends
    };
    for (const auto& c : cases) {
        const auto [x, y] = Vector2d(c.in, c.in).toFloatPair();
        // Truncation drops the fraction, so -3.9 becomes -3 and not -4.
        EXPECT_EQ(x, c.out) << c.in;
        EXPECT_EQ(y, c.out) << c.in;
    }
}

} // namespace
