/*
 * Checks small value types without a window: a vector's text form and default value, the byte
 * order of a hex colour and the order of a matrix product.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "vexl/color.h"
#include "vexl/mat3.h"
#include "vexl/vec2.h"

TEST(Vec2, StreamsInTheStreamsFormat) {
    std::ostringstream out;
    out << vexl::Vec2(1.5, -2);
    EXPECT_EQ(out.str(), "[x=1.5, y=-2]");
    EXPECT_EQ(vexl::Vec2(), vexl::Vec2(0, 0));
}

TEST(Color, FromHexTakesTheLowTwentyFourBits) {
    const vexl::Color c = vexl::colorFromHex(0xFF123456);
    EXPECT_EQ(c.getRed(), 0x12);
    EXPECT_EQ(c.getGreen(), 0x34);
    EXPECT_EQ(c.getBlue(), 0x56);
    vexl::Color d(1, 2, 3);
    d.setGreen(200);
    EXPECT_EQ(d, vexl::Color(1, 200, 3));
}

TEST(Mat3, ProductIsRowByColumn) {
    const vexl::Mat3 a{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const vexl::Mat3 b{{9, 8, 7, 6, 5, 4, 3, 2, 1}};
    // The first entry is row (1, 2, 3) times column (9, 6, 3): 9 + 12 + 9 = 30.
    const vexl::Mat3 expected{{30, 24, 18, 84, 69, 54, 138, 114, 90}};
    EXPECT_EQ(a * b, expected);
    EXPECT_EQ(a * vexl::Mat3::identity(), a);
}
