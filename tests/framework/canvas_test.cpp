/*
 * Checks the geometry behind drawing: the canvas size that fits a window, the projection from
 * centred pixels to clip space, and the vertices of an ellipse fan. All of it is plain arithmetic
 * on returned values, so no window is opened.
 */
#include "vexl/opengl.h"
#include "vexl/primitives.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct CanvasCase {
    int width;
    int height;
    int canvasWidth;
    int canvasHeight;
};

// The tighter side decides and the other is rounded to nearest: 768 * 16 / 9 = 1365.33 gives 1365,
// and 1000 * 9 / 16 = 562.5 gives 563.
TEST(Canvas, LargestCentredSixteenByNine) {
    const CanvasCase cases[] = {
        {1920, 1200, 1920, 1080}, {2560, 1080, 1920, 1080}, {1280, 1024, 1280, 720},
        {1920, 1080, 1920, 1080}, {1366, 768, 1365, 768},   {1000, 1000, 1000, 563},
    };
    for (const auto& c : cases) {
        const auto [w, h] = vexl::canvasSize(c.width, c.height, {16, 9}, {16, 9});
        EXPECT_EQ(w, c.canvasWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.canvasHeight) << c.width << "x" << c.height;
    }
}

// 1920 / 1200 = 1.6 lies between 4:3 and 16:9, so nothing is cut. A square window is narrower than
// 4:3 and loses height: 800 * 3 / 4 = 600.
TEST(Canvas, RatiosBetweenMinimumAndMaximumKeepTheWindow) {
    const auto [w, h] = vexl::canvasSize(1920, 1200, {4, 3}, {16, 9});
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1200);
    const auto [w2, h2] = vexl::canvasSize(800, 800, {4, 3}, {16, 9});
    EXPECT_EQ(w2, 800);
    EXPECT_EQ(h2, 600);
}

TEST(Projection, MapsWindowPixelsAroundTheCentreToClipSpace) {
    const auto m = vexl::orthographicProjection(1920, 1080);
    for (int i = 0; i < 16; ++i) {
        if (i == 0) {
            EXPECT_FLOAT_EQ(m[i], 2.0f / 1920);
        } else if (i == 5) {
            EXPECT_FLOAT_EQ(m[i], -2.0f / 1080);
        } else if (i == 10) {
            EXPECT_FLOAT_EQ(m[i], -1.0f);
        } else if (i == 15) {
            EXPECT_FLOAT_EQ(m[i], 1.0f);
        } else {
            EXPECT_EQ(m[i], 0.0f) << "element " << i;
        }
    }
    // The right edge and the top edge of the window.
    EXPECT_FLOAT_EQ(m[0] * 960.0f, 1.0f);
    // Window y grows downwards and clip-space y upwards, hence the negative scale that takes -540
    // to +1.
    EXPECT_FLOAT_EQ(m[5] * -540.0f, 1.0f);
}

TEST(Ellipse, FullFanHasCentreSixtyThreeRimPointsAndClosesAtTheTop) {
    const auto v = vexl::ellipseVertices(10.0f, 5.0f, 0.0f);
    // Two floats per vertex. Rim points lie 0.1 radians apart, from 0 to 6.2 within the full turn
    // of 6.283, which makes 63; a closing point at the top follows.
    ASSERT_EQ(v.size(), 2u * (1 + 63 + 1));
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.0f);
    // Angle 0 points up; angles grow towards +x.
    EXPECT_FLOAT_EQ(v[2], 0.0f);
    EXPECT_FLOAT_EQ(v[3], -5.0f);
    EXPECT_FLOAT_EQ(v[4], std::sin(0.1f) * 10.0f);
    EXPECT_GT(v[4], 0.0f);
    EXPECT_EQ(v[v.size() - 2], 0.0f);
    EXPECT_EQ(v[v.size() - 1], -5.0f);
}

TEST(Ellipse, StartAngleLeavesTheWedgeFromTheTopEmpty) {
    const float quarter = 3.14159265f / 2;
    const auto v = vexl::ellipseVertices(4.0f, 4.0f, quarter);
    // First rim point on the right, and no rim point in the upper right quarter.
    EXPECT_NEAR(v[2], 4.0f, 1e-5);
    EXPECT_NEAR(v[3], 0.0f, 1e-5);
    // Steps over the centre at the front and the closing point at the end, leaving the rim points.
    for (std::size_t i = 2; i + 2 < v.size(); i += 2) {
        EXPECT_FALSE(v[i] > 1e-4f && v[i + 1] < -1e-4f) << "rim point " << i / 2;
    }
    // The remaining 4.712 radians hold 48 points at 0.1 apart, counting the one at the start
    // angle.
    EXPECT_EQ(v.size(), 2u * (1 + 48 + 1));
}

} // namespace
