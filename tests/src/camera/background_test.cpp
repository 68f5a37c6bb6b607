/*
 * Checks how a level's Background builds its picture strips and clouds, and where its updates put
 * them. A test sets the level bounds first, because both the placing of the clouds and the later
 * updates work from them. create then puts engine entities into the scene, and the tests read the
 * result back from the properties of those entities. Removal has two stages: a new build or the
 * end of the map gives the entities up, and the entity manager's own update takes them out of the
 * scene.
 */
#include "camera/background.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_vector.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class BackgroundTest : public zr_test::LevelFixture {
protected:
    Background& background() { return map->background; }
    // The bounds come as edges while the box wants a corner and a size, so -3500 to 3500 becomes a
    // width of 7000. Call this before create, which places the clouds by it.
    void bounds(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        map->setBody(std::make_unique<CollisionBox>(left, top, right - left, bottom - top, Vector2d()));
    }
    static zr_Vector3 position(zr_Entity* entity) { return entity->getProperty("position").getValue<zr_Vector3>(); }
    std::size_t sceneCount(const char* type) { return manager().findEntitiesByType(type).size(); }
};

TEST_F(BackgroundTest, BuildsFourStripsAndFifteenCloudsAndABuildReplacesThePreviousOnes) {
    bounds(-3500, 0, 3500, 2000);
    background().create(100000);
    ASSERT_NE(background().farLayer, nullptr);
    EXPECT_EQ(background().clouds.size(), 15u);
    EXPECT_EQ(sceneCount("zr_polygon"), 4u);
    EXPECT_EQ(sceneCount("zr_spine"), 15u);

    zr_Entity* far = background().farLayer;
    const auto vertices = far->getProperty("vertices").getValue<zr_Vector2List>();
    // The far picture (512 high in the fixture's list) is stretched to twice its height.
    EXPECT_EQ(vertices, (zr_Vector2List{{0, 0}, {100000, 0}, {100000, 1024}, {0, 1024}}));
    EXPECT_EQ(far->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{1, 2}));
    // The strip is centred on x 0: a width of 100000 puts its left edge at -50000. This y and z
    // hold only until the first update, which moves the strip to its parallax place.
    EXPECT_EQ(position(far), (zr_Vector3{-50000, 0, 1002}));
    EXPECT_TRUE(far->getProperty("no_collision").getValue<bool>());
    EXPECT_EQ(background().nearLayer->getProperty("vertices").getValue<zr_Vector2List>().front(), (zr_Vector2{0, 1}));
    for (zr_Entity* cloud : background().clouds) {
        const zr_Vector3 p = position(cloud);
        EXPECT_GE(p.x, -3500);
        // Clouds start within 2047 of the left edge, here below x -1453, although the level is
        // 7000 wide.
        EXPECT_LT(p.x, -3500 + 2047);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 2000);
        EXPECT_EQ(p.z, 110);
    }

    background().create(100000);
    // Without the removal of the first build, the scene would now hold 8 strips and 30 clouds.
    manager().update();
    EXPECT_EQ(sceneCount("zr_polygon"), 4u);
    EXPECT_EQ(sceneCount("zr_spine"), 15u);
}

TEST_F(BackgroundTest, AZeroWidthLevelPutsEveryCloudAtItsLeftEdge) {
    // The width is 250 - 250 = 0, which leaves no range to pick an x from; create still has to
    // give each cloud a valid place.
    bounds(250, 0, 250, 2000);
    background().create(100000);
    for (zr_Entity* cloud : background().clouds) {
        EXPECT_EQ(position(cloud).x, 250.0f);
    }
}

TEST_F(BackgroundTest, StripsTakeTheirParallaxPlacesAndTheFrontStripDriftsOnTheLevelEndScreen) {
    bounds(-3500, 0, 3500, 2510);
    background().create(100000);
    background().update();
    // With the bottom at 2510 this is 700 / 1.4 = 500.
    EXPECT_EQ(position(background().frontLayer), (zr_Vector3{-50000, (2510.0f - 1810.0f) / 1.4f, 1}));
    EXPECT_EQ(position(background().nearLayer), (zr_Vector3{-50000, -600, 1000}));
    EXPECT_EQ(position(background().cloudLayer), (zr_Vector3{-50000, -1300, 1500}));
    EXPECT_EQ(position(background().farLayer), (zr_Vector3{-50000, -3600, 2000}));
    background().update(true);
    background().update(true);
    // An update with true moves the strip 1 to the right, so two give -50000 + 2, and y changes
    // from 500 to 520.
    EXPECT_EQ(position(background().frontLayer), (zr_Vector3{-49998, 720 - 200, 1}));
}

TEST_F(BackgroundTest, CloudsFarOutOnEitherSideComeBackOnTheLeftAndDrift) {
    struct Case {
        std::int32_t left, right;
        float x;
        float expected;
    };
    // The limit lies around 1000 outside the level: 4501 is 1001 past the right edge and goes
    // back, 4499 is 999 past it and stays. The new place is 800 left of the left edge, and the
    // drift of the same step is added: -3500 - 800 + 0.5 = -4299.5.
    const Case cases[] = {
        {-3500, 3500, 4501, -4299.5f},  // beyond the right
        {-3500, 3500, -4501, -4299.5f}, // far beyond the left
        {-3500, 3500, 4499, 4499.5f},   // still near
        {-3500, 3500, -4200, -4199.5f}, // near the left: drifts on
        // A level reaching further left than right: a cloud put back on the
        // left drifts on instead of being put back in every step.
        {-5000, 1000, -5800, -5799.5f},
    };
    for (const Case& c : cases) {
        map = std::make_unique<Map>();
        bounds(c.left, 0, c.right, 2000);
        background().create(100000);
        zr_Entity* cloud = background().clouds.front();
        // getValue gives a reference, so these two assignments change the cloud's own properties.
        cloud->getProperty("position").getValue<zr_Vector3>().x = c.x;
        cloud->getProperty("velocity").getValue<double>() = 0.5;
        background().update();
        EXPECT_EQ(position(cloud).x, c.expected) << c.x << " in " << c.left << ".." << c.right;
    }
}

TEST_F(BackgroundTest, TheLevelStepMovesTheBackgroundAndTheLevelDeletesItsLayers) {
    bounds(-3500, 0, 3500, 2000);
    map->addQuenvik("quenvik", 0, 0, true)->joined = true;
    background().create(100000);
    map->update();
    // create left the strip at y 0, so this value shows that the level step ran the background's
    // update.
    EXPECT_EQ(position(background().farLayer).y, -3600.0f);
    map.reset();
    manager().update();
    EXPECT_EQ(sceneCount("zr_polygon"), 0u);
    EXPECT_EQ(sceneCount("zr_spine"), 0u);
}

} // namespace
