#include <zrfx/curve.h>

#include <gtest/gtest.h>

namespace zrfx {
namespace {

TEST(Curve, LinearKeysGiveTheirValuesAndInterpolateBetween)
{
    Curve curve(7.0f);
    EXPECT_FLOAT_EQ(curve.valueAt(123.0f), 7.0f) << "no keys: the default";

    curve.addNode(100, 10);
    curve.addNode(0, 0); // added out of order
    curve.addNode(300, -30);
    struct Case {
        float frame;
        float value;
    };
    for (const Case c : {Case{-50, 0}, Case{0, 0}, Case{50, 5}, Case{100, 10}, Case{200, -10}, Case{300, -30},
                         Case{1000, -30}}) {
        EXPECT_NEAR(curve.valueAt(c.frame), c.value, 1e-4) << "at " << c.frame;
    }
    EXPECT_FLOAT_EQ(curve.lastFrame(), 300.0f);
}

TEST(Curve, BezierControlPointsBendTheSegmentButKeepTheKeys)
{
    Curve curve;
    curve.addNode(0, 0).setCurvePoints(0, 0, 50, 100);
    curve.addNode(100, 0).setCurvePoints(50, 100, 100, 0);
    EXPECT_FLOAT_EQ(curve.valueAt(0), 0.0f);
    EXPECT_FLOAT_EQ(curve.valueAt(100), 0.0f);
    // Both control points at (50, 100): the middle of the cubic lies at 3/4 of their height.
    EXPECT_NEAR(curve.valueAt(50), 75.0f, 0.01f);
    EXPECT_GT(curve.valueAt(25), 0.0f);
    EXPECT_NEAR(curve.valueAt(25), curve.valueAt(75), 0.01f) << "symmetric";

    // One curved end: the other end acts as its own control point.
    Curve half;
    half.addNode(0, 0);
    half.addNode(100, 100).setCurvePoints(100, 0, 100, 0);
    EXPECT_LT(half.valueAt(50), 50.0f) << "eases in below the straight line";
}

TEST(Curve, CompiledLookupFollowsTheCurve)
{
    Curve curve;
    curve.addNode(0, 0);
    curve.addNode(1000, 100).setCurvePoints(500, 0, 1000, 100);
    curve.addNode(2000, 20);
    curve.compile(1000.0f / 30.0f);
    ASSERT_TRUE(curve.compiled());
    for (float frame = -10.0f; frame < 2500.0f; frame += 37.0f) {
        EXPECT_NEAR(curve.lookup(frame), curve.valueAt(frame), 1.5f) << "at " << frame;
    }
    EXPECT_FLOAT_EQ(curve.lookup(0), 0.0f);
    EXPECT_FLOAT_EQ(curve.lookup(5000), 20.0f);

    curve.addNode(3000, 0);
    EXPECT_FALSE(curve.compiled()) << "a new key drops the stale table";
}

} // namespace
} // namespace zrfx
