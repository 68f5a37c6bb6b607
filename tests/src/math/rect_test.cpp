/*
 * Checks a rectangle's defaults, setters, point test and overlap test, where an edge counts as
 * part of the rectangle. The larger tests run a table of cases through a loop and print the
 * coordinates of a case that fails.
 */
#include "math/rect.h"

#include <gtest/gtest.h>

namespace {

TEST(RectTest, DefaultIsTenByTenAtOrigin) {
    const Rect r;
    EXPECT_EQ(r.getX(), 0.0);
    EXPECT_EQ(r.getY(), 0.0);
    EXPECT_EQ(r.getWidth(), 10);
    EXPECT_EQ(r.getHeight(), 10);
}

TEST(RectTest, PositionAndSizeAreIndependent) {
    Rect r(1.5, 2.5, 3, 4);
    // After one setter the test reads the other pair, so a setter that disturbed both would show.
    r.setPosition(-7.25, 8);
    EXPECT_EQ(r.getSize().x, 3.0);
    EXPECT_EQ(r.getSize().y, 4.0);
    r.setSize(30, 40);
    EXPECT_EQ(r.getPosition().x, -7.25);
    EXPECT_EQ(r.getPosition().y, 8.0);
    EXPECT_EQ(r.getWidth(), 30);
    EXPECT_EQ(r.getHeight(), 40);
}

TEST(RectTest, ContainsIncludesEveryEdge) {
    const Rect r(0, 0, 10, 10);
    const struct {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},    {10, 10, true},  {10, 0, true},   {0, 10, true},  {5, 5, true},
        {10.001, 5, false}, {5, -0.001, false}, {-0.001, 5, false}, {5, 10.001, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ' ' << c.y;
        // The overload taking a vector has to agree with the one taking two numbers.
        EXPECT_EQ(r.contains(Vector2d(c.x, c.y)), c.inside) << c.x << ' ' << c.y;
    }

    // A rectangle of zero width still contains the points on its line, here x = 3 with y from 0 to
    // 10.
    const Rect line(3, 0, 0, 10);
    EXPECT_TRUE(line.contains(3, 4));
    EXPECT_FALSE(line.contains(3.0001, 4));
    EXPECT_FALSE(line.contains(2.9999, 4));
}

TEST(RectTest, OverlapsWhenTouching) {
    const Rect r(0, 0, 10, 10);
    const struct {
        Rect other;
        bool overlaps;
    } cases[] = {
        {Rect(10, 0, 5, 5), true},      // shared edge x = 10
        {Rect(10, 10, 4, 4), true},     // shared corner
        {Rect(-5, -5, 5, 5), true},     // shared corner on the other side
        {Rect(2, 2, 2, 2), true},       // inside
        {Rect(-5, -5, 30, 30), true},   // around
        {Rect(10.5, 0, 5, 5), false},
        {Rect(0, 10.5, 5, 5), false},
        {Rect(-5.5, 0, 5, 5), false},
        {Rect(0, -5.5, 5, 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.overlaps(c.other), c.overlaps) << c.other.getX() << ' ' << c.other.getY();
        // Overlap must not depend on which rectangle is asked. For example, the one at -5.5 with
        // width 5 ends at -0.5, short of 0 from both sides.
        EXPECT_EQ(c.other.overlaps(r), c.overlaps) << c.other.getX() << ' ' << c.other.getY();
    }
}

} // namespace
