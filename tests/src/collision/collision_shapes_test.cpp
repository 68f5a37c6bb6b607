/*
 * Pins down the geometry of the box and circle shapes and how a Collidable owns and uses one.
 * Shapes are compared in pairs through the common base class, and each pair is asked in both
 * directions, since either side may be the one that has to work out the other's kind. The edge
 * rules differ: a box includes its border, a circle does not. Later tests cover the rounding, the
 * offset and the sizes that other code reads back from a shape.
 */
#include "collision/collidable.h"
#include "collision/collision_box.h"
#include "collision/collision_circle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<CollisionBody> box(double x, double y, int w, int h) {
    auto b = std::make_unique<CollisionBox>(0, 0, w, h, Vector2d());
    b->setPosition(x, y);
    return b;
}

std::unique_ptr<CollisionBody> circle(double x, double y, double r) {
    auto c = std::make_unique<CollisionCircle>(r);
    c->setPosition(x, y);
    return c;
}

struct ShapePair {
    std::string what;
    std::unique_ptr<CollisionBody> a;
    std::unique_ptr<CollisionBody> b;
    bool meet;
};

TEST(CollisionShapesTest, IntersectionTableAgreesInBothDirections) {
    // Circles 10 apart with radii of 5 and 5 do not meet, while boxes that share an edge do. The
    // gap of 0.5 in "boxes apart" counts, so the test uses the exact position and not the
    // truncated one. Box against circle works by points: the corner (5, 5) is 7.07 from the centre
    // and inside, (7.1, 7.1) is 10.04 away and outside. The thin bar crosses the circle, but its
    // corners lie outside and it holds neither the centre nor the bottom point.
    ShapePair cases[] = {
        {"boxes overlapping", box(0, 0, 10, 10), box(5, 5, 10, 10), true},
        {"boxes sharing an edge", box(0, 0, 10, 10), box(10, 0, 5, 5), true},
        {"boxes sharing a corner", box(0, 0, 10, 10), box(10, 10, 4, 4), true},
        {"boxes apart", box(0, 0, 10, 10), box(10.5, 0, 4, 4), false},
        {"circles apart by their radii", circle(0, 0, 5), circle(10, 0, 5), false},
        {"circles overlapping", circle(0, 0, 5), circle(9.9, 0, 5), true},
        {"box corner in circle", circle(0, 0, 10), box(5, 5, 20, 20), true},
        {"box corner on the rim", circle(0, 0, 10), box(10, 0, 20, 20), true}, // (10, 0) is the circle's right point
        {"circle bottom point in box", circle(0, 0, 10), box(-5, 9.9, 10, 1), true},
        {"circle centre in a big box", circle(50, 50, 1), box(0, 0, 100, 100), true},
        {"circle inside a box", circle(50, 50, 10), box(0, 0, 100, 100), true},
        {"thin bar between centre and rim is missed", circle(0, 0, 10), box(-20, 5, 40, 1), false},
        {"box beside circle", circle(0, 0, 10), box(10.5, -5, 10, 10), false},
        {"box diagonal off the circle", circle(0, 0, 10), box(7.1, 7.1, 10, 10), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->intersects(*c.b), c.meet) << c.what;
        EXPECT_EQ(c.b->intersects(*c.a), c.meet) << c.what << " (reversed)";
    }
}

TEST(CollisionShapesTest, CollidableNeedsAShapeOnBothSides) {
    Collidable empty;
    Collidable boxed;
    Collidable round;
    boxed.setBody(box(0, 0, 10, 10));
    round.setBody(circle(5, 5, 3));
    EXPECT_TRUE(boxed.collidesWith(round));
    EXPECT_TRUE(round.collidesWith(boxed));
    // A missing shape on either side, or on both, means no collision and must not be dereferenced.
    EXPECT_FALSE(empty.collidesWith(boxed));
    EXPECT_FALSE(boxed.collidesWith(empty));
    EXPECT_FALSE(empty.collidesWith(empty));
}

TEST(CollisionShapesTest, SetBodyReplacesAndDeletesTheOldShape) {
    struct Watched : CollisionBox {
        explicit Watched(int* deletions) : CollisionBox(0, 0, 1, 1, Vector2d()), deletions(deletions) {}
        // Counts its own destruction, so the test sees both when the old shape goes and that it
        // goes only once.
        ~Watched() override { ++*deletions; }
        int* deletions;
    };
    int deletions = 0;
    {
        Collidable owner;
        owner.setBody(std::make_unique<Watched>(&deletions));
        // The old shape is deleted during this call, so pointers to it end here. The returned
        // pointer is only a view of the new shape, which the owner keeps.
        CollisionBody* next = owner.setBody(circle(0, 0, 1));
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(owner.shape.get(), next);
        EXPECT_EQ(next->getShapeType(), CollisionBody::circleType);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(CollisionShapesTest, BoxOffsetCountsFromTheFirstMove) {
    CollisionBox b(10, 20, 32, 64, Vector2d(5, 0));
    EXPECT_EQ(b.getShapeType(), CollisionBody::boxType);
    EXPECT_DOUBLE_EQ(b.getPosition().x, 10.0);
    EXPECT_DOUBLE_EQ(b.getPosition().y, 20.0);
    // The constructor takes the corner as given; a move adds the offset, so even a move to the
    // same place shifts the box from x 10 to 15. Both borders count: 20 + 64 = 84 is still inside.
    b.setPosition(10, 20);
    EXPECT_DOUBLE_EQ(b.getPosition().x, 15.0);
    EXPECT_DOUBLE_EQ(b.getPosition().y, 20.0);
    EXPECT_TRUE(b.contains(15, 84));
    EXPECT_FALSE(b.contains(14.9, 84));
}

TEST(CollisionShapesTest, BoxSizeAndCornerTruncateTowardZero) {
    CollisionBox b(0, 0, 1, 1, Vector2d());
    b.setSize(31.9, 64.7);
    EXPECT_EQ(b.rect.getWidth(), 31);
    EXPECT_EQ(b.rect.getHeight(), 64);
    EXPECT_DOUBLE_EQ(b.getSize().x, 31.0);
    // Truncation gives 0 for -0.5, where rounding down would give -1. Converting a double outside
    // the int range is undefined in C++, which is why the value below has to be held at the limit.
    b.setPosition(-0.5, 7.9);
    EXPECT_EQ(b.getX(), 0);
    EXPECT_EQ(b.getY(), 7);
    b.setPosition(-3.7, 1e12); // beyond the int range: held at its end
    EXPECT_EQ(b.getX(), -3);
    EXPECT_EQ(b.getY(), 2147483647);
}

TEST(CollisionShapesTest, CircleIgnoresOffsetAndExcludesItsRim) {
    CollisionCircle c(10);
    c.offset = Vector2d(100, 100);
    c.setPosition(0, 0);
    EXPECT_TRUE(c.contains(9.99, 0));
    EXPECT_FALSE(c.contains(10, 0));
    c.setPosition(-2.5, 3.5);
    EXPECT_EQ(c.getX(), -2);
    EXPECT_EQ(c.getY(), 3);
    // A circle has one measure: the first argument is used and the 99 is ignored.
    c.setSize(4, 99);
    EXPECT_DOUBLE_EQ(c.getSize().x, 4.0);
    EXPECT_DOUBLE_EQ(c.getSize().y, 4.0);
}

TEST(CollisionShapesTest, UnknownShapeTypeMeetsNothing) {
    // Pretend to be a kind that has no shape here (the value 1).
    struct Unknown : CollisionBody {
        Unknown() : CollisionBody(1) {}
        void setPosition(double, double) override {}
        Vector2d getSize() const override { return Vector2d(100); }
        void setSize(double, double) override {}
        // Answers true itself, so a box or circle that passed the question on to the other shape
        // would fail the checks below. Both have to return false for a type they do not know.
        bool intersects(const CollisionBody&) const override { return true; }
        bool contains(double, double) const override { return true; }
        Vector2d getPosition() const override { return {}; }
        std::int32_t getX() const override { return 0; }
        std::int32_t getY() const override { return 0; }
    };
    const Unknown unknown;
    EXPECT_FALSE(box(0, 0, 10, 10)->intersects(unknown));
    EXPECT_FALSE(circle(0, 0, 10)->intersects(unknown));
}

} // namespace
