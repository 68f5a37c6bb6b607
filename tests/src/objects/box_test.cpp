/*
 * Tests ground blocks from their random outline to the physics body built from it.
 * createGroundOutline draws from the global random generator, so seeding it with the same number
 * before a direct call and before a Box is built yields the same points, and the tests compare the
 * two. A Box owns a collision shape and, if asked, a polygon entity in the scene tree, which the
 * manager deletes at its next update after the Box has gone. Coordinates grow downwards, so a
 * larger y lies lower.
 */
#include "objects/box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "collision/collision_box.h"
#include "game/global_random.h"
#include "zr_entity/src/components/zr_polygon_component.h"
#include "ground_fixture.h"

namespace {

using zr_test::CollisionFixture;
using zr_test::GroundFixture;

std::vector<float> xs(const zr_Vector2List& outline) {
    std::vector<float> result;
    for (const zr_Vector2& p : outline) {
        result.push_back(p.x);
    }
    return result;
}

TEST(GroundOutline, PointsWalkTheBottomRightToLeftThenTheTopLeftToRight) {
    struct Case {
        std::int32_t width;
        std::vector<float> x;
    };
    // Points are 256 apart and each row ends exactly on its edge. For width 600 the bottom goes
    // 600, 344, 88 and then 0 instead of -168; the top goes 0, 256, 512 and then 600. Even a width
    // of 0 gives the four corner points.
    const Case cases[] = {
        {600, {600, 344, 88, 0, 0, 256, 512, 600}},
        {200, {200, 0, 0, 200}},
        {256, {256, 0, 0, 256}},
        {257, {257, 1, 0, 0, 256, 257}},
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        seedRandom(7);
        EXPECT_EQ(xs(createGroundOutline(c.width, 100)), c.x) << "width " << c.width;
    }
}

TEST(GroundOutline, BottomWithin50OfTheBottomLineTopWandersAtMost20PerPoint) {
    for (std::uint32_t seed : {0u, 1u, 99u, 4711u}) {
        seedRandom(seed);
        const zr_Vector2List outline = createGroundOutline(2000, 300);
        // Serves as the index of the first top point: 9 bottom points take the indices 0 to 8.
        const std::size_t topLeft = 1 + 8; // bottom-right, then 8 bottom points (2000 / 256 rounded up)
        ASSERT_EQ(outline[topLeft].x, 0.0f);
        ASSERT_EQ(outline[topLeft - 1].x, 0.0f);
        for (std::size_t i = 0; i < topLeft; ++i) {
            EXPECT_GE(outline[i].y, 300 - 48);
            EXPECT_LE(outline[i].y, 300 + 50);
        }
        for (std::size_t i = topLeft; i < outline.size(); ++i) {
            EXPECT_GE(outline[i].y, -48);
            EXPECT_LE(outline[i].y, 50);
            // The point before the first top point belongs to the bottom, so no step is measured
            // there.
            if (i > topLeft) {
                EXPECT_LE(std::fabs(outline[i].y - outline[i - 1].y), 20.0f) << "seed " << seed << " point " << i;
            }
        }
    }
}

TEST(GroundOutline, SameSeedSameOutlineOtherSeedAnother) {
    seedRandom(3);
    const zr_Vector2List first = createGroundOutline(700, 200);
    seedRandom(3);
    const zr_Vector2List again = createGroundOutline(700, 200);
    seedRandom(4);
    const zr_Vector2List other = createGroundOutline(700, 200);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// Thin blocks: the bottom may wander above the top, and a crossing outline
// gets neither fill nor body. Every bottom point must lie below every top point.
TEST(GroundOutline, ThinBlocksKeepTheBottomBelowTheTop) {
    // A block's outline is 2 less than its height, so 30, 62 and 94 belong to blocks of 32, 64 and
    // 96; 0 is the extreme case.
    for (std::int32_t height : {0, 30, 62, 94}) {
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            seedRandom(seed);
            const zr_Vector2List outline = createGroundOutline(800, height);
            const std::size_t topLeft = 1 + 4; // bottom-right, then 4 bottom points
            ASSERT_EQ(outline[topLeft].x, 0.0f);
            // The lowest top point has the largest y, hence the maximum.
            float lowestTop = outline[topLeft].y;
            for (std::size_t i = topLeft; i < outline.size(); ++i) {
                lowestTop = std::max(lowestTop, outline[i].y);
            }
            for (std::size_t i = 0; i < topLeft; ++i) {
                ASSERT_GT(outline[i].y, lowestTop) << "height " << height << " seed " << seed << " point " << i;
                // A bottom point that had to give way is at most 4 below the lowest top point.
                // With height 0 and a top reaching 50 the limit is 54.
                ASSERT_LE(outline[i].y, std::max(height + 50.0f, lowestTop + 4)) << "height " << height;
            }
        }
    }
}

class BoxTest : public GroundFixture {
protected:

    static std::string image(zr_Entity* polygon, const char* name) {
        return polygon->getProperty(name).getValue<std::string>();
    }
    std::size_t polygonsInScene() { return manager().findEntitiesByType("zr_polygon").size(); }
};

TEST_F(BoxTest, SizesGrowToTheNextTileAndTheShapeStartsTwoBelowTheTop) {
    struct Case {
        std::int32_t width, height, shapeWidth, shapeHeight;
    };
    // A side that is not a multiple of 32 gains a full 32, and the height then loses 2: 100 by 100
    // becomes 132 by 130, while 128 by 64 becomes 128 by 62.
    const Case cases[] = {{100, 100, 132, 130}, {128, 64, 128, 62}, {0, 32, 0, 30}, {33, 31, 65, 61}};
    for (const Case& c : cases) {
        // The last flag asks for the polygon; with false the box has its collision shape only.
        const Box box(10, 20, c.width, c.height, true, true, true, true, false, "ground.png");
        const auto& shape = dynamic_cast<const CollisionBox&>(*box.shape);
        EXPECT_EQ(shape.getX(), 10);
        EXPECT_EQ(shape.getY(), 22);
        EXPECT_EQ(shape.getSize().x, c.shapeWidth) << c.width;
        EXPECT_EQ(shape.getSize().y, c.shapeHeight) << c.height;
        EXPECT_EQ(box.x, 10.0f);
        EXPECT_EQ(box.y, 20.0f);
        // The entity's own width and height stay at 32 whatever the block measures; its real
        // extent is in the shape.
        EXPECT_EQ(box.width, 32.0f);
        EXPECT_EQ(box.height, 32.0f);
    }
    EXPECT_EQ(polygonsInScene(), 0u); // no polygon was asked for
}

TEST_F(BoxTest, PolygonCarriesTheOutlineImagesAndDepth) {
    seedRandom(5);
    // Width 100 grows to 132 and height 160, already a multiple of 32, shrinks to 158. The match
    // also requires the constructor to draw no other random number before the outline.
    const zr_Vector2List expected = createGroundOutline(132, 158);
    seedRandom(5);
    Box box(-40, 300, 100, 160, false, true, false, true, true, "ground.png");
    manager().update(); // the polygon takes its pictures
    ASSERT_NE(box.polygon, nullptr);
    EXPECT_EQ(box.polygon->getParent(), root());
    EXPECT_EQ(box.polygon->getProperty("vertices").getValue<zr_Vector2List>(), expected);
    const zr_Vector3 position = box.polygon->getProperty("position").getValue<zr_Vector3>();
    EXPECT_EQ(position.x, -40.0f);
    // The polygon starts 2 below the given top of 300, just like the shape.
    EXPECT_EQ(position.y, 302.0f);
    EXPECT_EQ(position.z, 60.0f);
    EXPECT_FALSE(box.polygon->getProperty("no_collision").getValue<bool>());
    EXPECT_EQ(image(box.polygon, "polygon.texture.fill"), "ground.png");
    // Edge names are derived from the fill name, ground.png becoming ground_top.png; the two flags
    // passed as false leave the left and right names empty.
    EXPECT_EQ(image(box.polygon, "polygon.texture.top"), "ground_top.png");
    EXPECT_EQ(image(box.polygon, "polygon.texture.bottom"), "ground_bottom.png");
    EXPECT_EQ(image(box.polygon, "polygon.texture.left"), "");
    EXPECT_EQ(image(box.polygon, "polygon.texture.right"), "");
    EXPECT_EQ(image(box.polygon, "polygon.texture.topLeft"), "top_left.png"); // the creator's corner default
}

TEST_F(BoxTest, ThinBlockHasAFillAndABody) {
    for (std::uint32_t seed : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        seedRandom(seed);
        Box box(0, 0, 800, 32, true, true, true, true, true, "ground.png");
        manager().update();
        const auto* fill = dynamic_cast<zr_PolygonComponent*>(box.polygon->getComponents().begin()->second);
        ASSERT_NE(fill, nullptr);
        // An outline that crosses itself cannot be cut into triangles, so an empty list would mean
        // a block without a fill.
        EXPECT_FALSE(fill->getTriangles().empty()) << "seed " << seed;
        steps(1);
        // The qualified name is needed because the variable body already hides the function of
        // that name in its own initializer.
        b2Body* body = CollisionFixture::body(box.polygon);
        ASSERT_NE(body, nullptr);
        EXPECT_NE(body->GetFixtureList(), nullptr) << "seed " << seed;
    }
}

TEST_F(BoxTest, DeletingTheBoxDeletesItsPolygonAtTheNextManagerUpdate) {
    auto* box = new Box(0, 0, 64, 128, true, true, true, true, true, "ground.png");
    manager().update();
    ASSERT_EQ(polygonsInScene(), 1u);
    delete box;
    // Deleting the box merely hands its polygon over for deletion, so it still counts until the
    // manager updates.
    EXPECT_EQ(polygonsInScene(), 1u);
    manager().update();
    EXPECT_EQ(polygonsInScene(), 0u);
}

TEST_F(BoxTest, BoxOutlivingTheSceneTreeIsDeletedSafely) {
    auto* box = new Box(0, 0, 64, 128, true, true, true, true, true, "ground.png");
    manager().update();
    delete zr_EntityManager::instance; // the tree and its polygon go first
    // Without this the pointer would still show the deleted manager while the box's destructor
    // runs.
    zr_EntityManager::instance = nullptr;
    delete box;
}

TEST_F(BoxTest, GroundIsAStaticChainOfCategory0x8000ThatHoldsABodyOnItsTop) {
    seedRandom(0);
    Box ground(-400, 0, 800, 128, true, true, true, true, true, "ground.png");
    zr_Entity* falling = addBox(0, -300, 16);
    steps(1);
    b2Body* body = CollisionFixture::body(ground.polygon);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    ASSERT_NE(body->GetFixtureList(), nullptr);
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetType(), b2Shape::e_chain);
        // The mask has all 16 bits set, so the ground itself excludes no category; a contact then
        // depends on the other body's mask.
        EXPECT_EQ(f->GetFilterData().categoryBits, 0x8000);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xffff);
    }
    steps(240);
    // The top edge of the outline lies between 48 above and 50 below y + 2.
    const float bottomOfFalling = position(falling).y + 16;
    EXPECT_GT(bottomOfFalling, 2 - 48 - 2);
    EXPECT_LT(bottomOfFalling, 2 + 50 + 2);
    EXPECT_NEAR(velocity(falling).y, 0.0f, 1.0f);
}

} // namespace
