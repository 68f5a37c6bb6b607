/*
 * Pins down how an Entity and its collision shape stay in step. A fresh entity starts with zeroed
 * numbers and a box of no size. From then on setPosition and setSize write both the entity's own
 * float fields and the shape, whether that is the initial box or one handed over through setBody.
 */
#include "object/entity.h"

#include "collision/collision_box.h"
#include "collision/collision_circle.h"

#include <gtest/gtest.h>

namespace {

TEST(EntityTest, FreshEntity) {
    const Entity both("image.png", "name", 4, 1, 2, 32, 64, 0.5);
    const Entity plain("", "");
    for (const Entity* e : {&both, &plain}) {
        EXPECT_EQ(e->x, 0.0f);
        EXPECT_EQ(e->y, 0.0f);
        EXPECT_EQ(e->width, 0.0f); // the sprite values are not kept
        EXPECT_EQ(e->height, 0.0f);
        EXPECT_EQ(e->frames, 0);
        EXPECT_EQ(e->animationSpeed, 0.0);
        EXPECT_EQ(e->kind, "notSet");
        EXPECT_FALSE(e->removeFlag);
        EXPECT_TRUE(e->solid);
        EXPECT_FALSE(e->destructible);
        EXPECT_FALSE(e->lost);
        EXPECT_FALSE(e->airborne);
        ASSERT_NE(e->shape, nullptr);
        EXPECT_EQ(e->shape->getShapeType(), CollisionBody::boxType);
        EXPECT_FALSE(e->shape->getPosition() != Vector2d(0, 0));
        EXPECT_FALSE(e->shape->getSize() != Vector2d(0, 0));
    }
}

TEST(EntityTest, PositionAndSizeMoveTheBox) {
    const struct {
        Vector2d offset;
        Vector2d corner;
    } cases[] = {
        {Vector2d(0, 0), Vector2d(100.7, 20)},
        {Vector2d(8, -4), Vector2d(108.7, 16)},
    };
    for (const auto& c : cases) {
        Entity e("", "");
        // The offset shifts the shape only: 100.7 + 8 gives 108.7 and 20 - 4 gives 16, while the
        // entity's x and y stay at 100.7 and 20.
        e.shape->offset = c.offset;
        e.setSize(32, 64);
        e.setPosition(100.7, 20);
        EXPECT_EQ(e.x, 100.7f);
        EXPECT_EQ(e.y, 20.0f);
        EXPECT_EQ(e.width, 32.0f);
        EXPECT_EQ(e.height, 64.0f);
        // The shape gets the unrounded position, not the stored float.
        EXPECT_DOUBLE_EQ(e.shape->getPosition().x, c.corner.x);
        EXPECT_DOUBLE_EQ(e.shape->getPosition().y, c.corner.y);
        EXPECT_FALSE(e.shape->getSize() != Vector2d(32, 64));
    }
}

TEST(EntityTest, ReplacedShapeFollowsTheEntity) {
    Entity e("", "");
    // The entity takes ownership here; ring only borrows the shape, so it is usable just as long
    // as e keeps it.
    CollisionBody* ring = e.setBody(std::make_unique<CollisionCircle>(5));
    e.setPosition(3, 4);
    e.setSize(7, 1);
    EXPECT_FALSE(ring->getPosition() != Vector2d(3, 4));
    EXPECT_DOUBLE_EQ(ring->getSize().x, 7.0);

    Entity other("", "");
    other.setSize(2, 2);
    other.setPosition(8, 4);
    EXPECT_TRUE(e.collidesWith(other));  // (8, 4) lies within 7 of (3, 4)
    // The other box now begins 7.5 to the right of the centre, beyond the radius of 7 that setSize
    // put in place of 5.
    other.setPosition(10.5, 4);
    EXPECT_FALSE(e.collidesWith(other));
}

} // namespace
