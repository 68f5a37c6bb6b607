#include <zrfx/curve.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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

// Keys at the ends of the float range, of either sign, give finite values in between, in
// straight and in curved segments, compiled or not.
TEST(Curve, ValuesBetweenLargeKeysStayFinite)
{
    Curve straight;
    straight.addNode(0, -3.4e38f);
    straight.addNode(1000, 3.4e38f);
    Curve curved;
    curved.addNode(0, -3e38f).setCurvePoints(0, 0, 500, 3e38f);
    curved.addNode(1000, 3e38f);
    for (Curve* curve : {&straight, &curved}) {
        for (const bool compiled : {false, true}) {
            if (compiled) {
                ASSERT_TRUE(curve->compile(1000.0f / 30.0f));
            }
            for (const float frame : {0.0f, 1.0f, 333.3f, 500.0f, 999.0f, 1000.0f}) {
                EXPECT_TRUE(std::isfinite(curve->lookup(frame))) << frame;
                EXPECT_TRUE(std::isfinite(curve->valueAt(frame))) << frame;
            }
        }
    }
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

// Keys sharing a time make a jump: from that time on the last of them counts, whether the
// curve is looked up exactly or through its table.
TEST(Curve, KeysSharingATimeJumpToTheLastOfThem)
{
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> keys;
        float jumpAt;
        float after; // value just after the jump
    };
    const std::vector<Case> cases{
        {"at the start", {{0, 1}, {0, 5}, {1000, 5}}, 0, 5},
        {"in the middle", {{0, 0}, {500, 0}, {500, 10}, {1000, 10}}, 500, 10},
        {"three at once", {{0, 0}, {500, 2}, {500, 7}, {500, 9}, {1000, 9}}, 500, 9},
        {"off the table's grid", {{0, 0}, {510, 0}, {510, 10}, {1000, 10}}, 510, 10},
        {"at the end", {{0, 0}, {1000, 3}, {1000, 8}}, 1000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve curve;
        for (const auto& [frame, value] : c.keys) {
            curve.addNode(frame, value);
        }
        for (const float frame : {c.jumpAt, c.jumpAt + 0.01f, c.jumpAt + 1.0f}) {
            EXPECT_NEAR(curve.valueAt(frame), c.after, 1e-3) << "exact at " << frame;
        }
        ASSERT_TRUE(curve.compile(1000.0f / 30.0f));
        for (const float frame : {c.jumpAt, c.jumpAt + 0.01f, c.jumpAt + 1.0f}) {
            EXPECT_NEAR(curve.lookup(frame), c.after, 1e-3) << "compiled at " << frame;
        }
        if (c.jumpAt > 0) {
            EXPECT_NEAR(curve.lookup(c.jumpAt - 1.0f), curve.valueAt(c.jumpAt - 1.0f), 1e-3) << "before the jump";
        }
    }
}

// Keys far from 0 or not finite (time, value or control point) must not make compiling throw or run for seconds; such a
// curve is refused, a merely negative one is fine.
TEST(Curve, CompilingBoundsItsTableAndRefusesMalformedKeys)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float frame;
        float value;
        bool compiles;
    };
    for (const Case c : {Case{-1e12f, 1, true}, Case{-inf, 1, false}, Case{1e12f, 1, false}, Case{1e9f, 1, false},
                         Case{inf, 1, false}, Case{nan, 1, false}, Case{100, inf, false}, Case{100, nan, false},
                         Case{2000000, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "key (" << c.frame << ", " << c.value << ")");
        Curve curve(4.0f);
        curve.addNode(0, 2);
        curve.addNode(c.frame, c.value);
        EXPECT_EQ(curve.compile(1000.0f / 30.0f), c.compiles);
        EXPECT_EQ(curve.compiled(), c.compiles);
        if (c.compiles) {
            EXPECT_NEAR(curve.lookup(5), curve.valueAt(5), 1e-3);
        }
    }
    for (const int point : {0, 1, 2, 3}) {
        for (const float bad : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << "control point " << point << " = " << bad);
            std::array<float, 4> controls{0.25f, 1.0f, 0.75f, 3.0f};
            controls[static_cast<std::size_t>(point)] = bad;
            Curve curve(4.0f);
            curve.addNode(0, 2).setCurvePoints(controls[0], controls[1], controls[2], controls[3]);
            curve.addNode(100, 5);
            EXPECT_FALSE(curve.compile(1000.0f / 30.0f)) << "it would hand NaN to whatever the curve drives";
        }
    }
    Curve empty(4.0f);
    EXPECT_TRUE(empty.compile(33.0f)) << "nothing to tabulate is no fault";
    EXPECT_FLOAT_EQ(empty.lookup(10), 4.0f);
}

} // namespace
} // namespace zrfx
