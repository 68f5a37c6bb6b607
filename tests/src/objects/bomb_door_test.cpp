#include "objects/bomb_door.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "collision/collision_box.h"
#include "game/global_random.h"
#include "level_fixture.h"
#include "map/map.h"
#include "objects/bomb.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class BombDoorTest : public zr_test::LevelFixture {
protected:
    // Level bounds around everything the tests place: creatures outside them die.
    void wideBounds() { map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d())); }
    // A bomb of the radius going off at (x, y) in the level: its blast square
    // reaches from (x - radius / 2, y - radius / 2), 2 * radius wide.
    void blast(float x, float y, std::int32_t radius) {
        auto* bomb = new Bomb(map.get());
        map->entities.push_back(bomb);
        bomb->radius = radius;
        bomb->setPosition(x, y);
        bomb->trigger(0);
    }
    std::size_t polygonsInScene() { return manager().findEntitiesByType("zr_polygon").size(); }
    // A leader far away keeps the level's objects stepping (loading a map clears the creatures).
    void keepLevelRunning() {
        wideBounds();
        map->addQuenvik("quenvik", 9000, 0, true)->joined = true;
    }
};

TEST_F(BombDoorTest, MeetsBlastsWithTheGivenSizeWhileItsPolygonIsGroundOfTheGrownSize) {
    seedRandom(4);
    const zr_Vector2List outline = createGroundOutline(72, 70);
    seedRandom(4);
    BombDoor block(100, 200, 40, 40, true, true, true, true, true);
    EXPECT_TRUE(block.destructible);
    EXPECT_EQ(block.textureName, "ground_destructible.png");
    const auto& box = dynamic_cast<const CollisionBox&>(*block.shape);
    EXPECT_EQ(box.getX(), 100);
    EXPECT_EQ(box.getY(), 202);
    EXPECT_EQ(box.getSize().x, 40);
    EXPECT_EQ(box.getSize().y, 40);
    ASSERT_NE(block.polygon, nullptr);
    EXPECT_EQ(block.polygon->getProperty("vertices").getValue<zr_Vector2List>(), outline);
    EXPECT_EQ(block.polygon->getProperty("polygon.texture.fill").getValue<std::string>(), "ground_destructible.png");
    EXPECT_EQ(block.polygon->getProperty("polygon.texture.right").getValue<std::string>(), "ground_right.png");

    // The unused rebuild draws exactly the size given at the given corner and leaves the first polygon be.
    zr_Entity* first = block.polygon;
    seedRandom(4);
    const zr_Vector2List exact = createGroundOutline(40, 40);
    seedRandom(4);
    block.buildPolygon(10, 20, 40, 40, true, true, true, true);
    EXPECT_NE(block.polygon, first);
    EXPECT_EQ(block.polygon->getProperty("vertices").getValue<zr_Vector2List>(), exact);
    EXPECT_EQ(block.polygon->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{10.0f, 20.0f, 60.0f}));
    manager().update();
    EXPECT_EQ(polygonsInScene(), 2u);
}

TEST_F(BombDoorTest, BlastRemovesTheBlocksItMeetsAndKeepsOrdinaryGround) {
    load(R"(<?xml version="1.0"?><Map><Entities>
        <BombDoor x="0" y="0" width="40" height="40"/><Box x="0" y="0" width="64" height="64"/>
        <BombDoor x="500" y="0" width="64" height="64"/>
        </Entities></Map>)");
    keepLevelRunning();
    manager().update();
    ASSERT_EQ(map->entities.size(), 3u);
    const std::size_t polygons = polygonsInScene(); // the blocks' and the level background's
    const int bodies = physics().getWorld(0)->GetBodyCount();

    const Entity* farBlock = map->entities.back();

    // Only the drawn polygon of the first block (grown to 72 wide) reaches the square from (60, 0) to (70, 10).
    blast(62, 2, 5);
    map->update();
    EXPECT_EQ(map->entities.size(), 3u);

    blast(30, 20, 20);
    blast(30, 20, 25); // a second bomb in the same step
    EXPECT_FALSE(farBlock->removeFlag);
    map->update();
    ASSERT_EQ(map->entities.size(), 2u);
    EXPECT_FALSE(map->entities.front()->destructible); // the ground box stays
    manager().update();
    EXPECT_EQ(polygonsInScene(), polygons - 1);
    EXPECT_EQ(physics().getWorld(0)->GetBodyCount(), bodies - 1);
}

TEST_F(BombDoorTest, AnyTriggerRemovesTheBlockAndWhatStoodOnItFalls) {
    load(R"(<?xml version="1.0"?><Map><Entities><BombDoor x="-200" y="0" width="400" height="64" seed="3"/>
        </Entities></Map>)");
    keepLevelRunning();
    ASSERT_EQ(map->entities.size(), 1u);
    zr_Entity* falling = addBox(0, -150, 16);
    steps(180);
    const float resting = position(falling).y;
    EXPECT_LT(resting, 60.0f);

    map->entities.front()->trigger(0);
    map->update();
    EXPECT_TRUE(map->entities.empty());
    steps(60);
    EXPECT_GT(position(falling).y, resting + 100.0f);
}

TEST_F(BombDoorTest, ElementWithoutASizeIsA32Block) {
    load(R"(<?xml version="1.0"?><Map><Entities><BombDoor x="8" y="16"/></Entities></Map>)");
    ASSERT_EQ(map->entities.size(), 1u);
    auto* block = dynamic_cast<BombDoor*>(map->entities.front());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->shape->getX(), 8);
    EXPECT_EQ(block->shape->getY(), 18);
    EXPECT_EQ(block->shape->getSize().x, 32);
    EXPECT_EQ(block->shape->getSize().y, 32);
    seedRandom(0);
    EXPECT_EQ(block->polygon->getProperty("vertices").getValue<zr_Vector2List>(), createGroundOutline(32, 30));
}

} // namespace
