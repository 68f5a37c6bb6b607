/*
 * Checks the spawner, a house that releases creatures of the toucher's kind at the toucher's
 * place. Its count says how many the next touch releases: it starts at 1, a trigger can set it,
 * and a touch uses it up. The tests follow this from the constructor, through a loaded level, to
 * direct calls of trigger and onCollision.
 */
#include "objects/spawner.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "items_fixture.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class SpawnerTest : public zr_test::ItemsFixture {
protected:
    // The creatures made after the first count ones.
    std::vector<Quenvik*> madeAfter(std::size_t count) const {
        // New creatures are appended, so those past the first count are the released ones; count
        // must not exceed the list's size.
        return {std::next(map->creatures.begin(), static_cast<std::ptrdiff_t>(count)), map->creatures.end()};
    }
};

TEST_F(SpawnerTest, BuiltAsA100By100HouseHoldingOneCreature) {
    Spawner spawner(100, 200, map.get());
    EXPECT_EQ(spawner.kind, "spawner");
    EXPECT_FALSE(spawner.solid);
    EXPECT_EQ(spawner.count, 1);
    EXPECT_EQ(box(spawner), (std::array<double, 4>{100, 200, 100, 100}));
    ASSERT_NE(spawner.engineEntity, nullptr);
    EXPECT_EQ(spawner.engineEntity->getProperty("spine").getValue<std::string>(), "doghouse001");
    EXPECT_EQ(spawner.engineEntity->getProperty("position").getValue<zr_Vector3>(),
              (zr_Vector3{150.0f, 300.0f, 50.0f}));
}

TEST_F(SpawnerTest, LoadedSpawnerGivesTheFirstToucherOneCompanionOfItsKindWhereItStands) {
    // The first leader stands far off at x 15000, so just the Pogo touches the house at (0, 0).
    load(R"(<?xml version="1.0"?><Map><Quenviks>
        <Quenvik type="quenvik" x="15000" y="0" leader="1"/><Quenvik type="Pogo" x="50" y="90" leader="1"/>
        </Quenviks><Entities><Spawner x="0" y="0"/></Entities></Map>)");
    wideBounds();
    ASSERT_EQ(dynamic_cast<Spawner*>(map->entities.front())->map, map.get());
    map->update();
    ASSERT_EQ(map->creatures.size(), 3u);
    Quenvik* companion = map->creatures.back();
    EXPECT_EQ(companion->typeName(), "pogo");
    EXPECT_FALSE(companion->leader);
    EXPECT_FLOAT_EQ(companion->x, 50.0f);
    EXPECT_FLOAT_EQ(companion->y, 90.0f);
    // Toucher and companion both stand in the house now, but the count is used up and nothing more
    // appears.
    map->update();
    EXPECT_EQ(map->creatures.size(), 3u);
}

TEST_F(SpawnerTest, TriggersSetTheCountForTheNextTouch) {
    struct Case {
        std::vector<std::int32_t> triggers;
        const char* kind;
        std::size_t released;
    };
    // A trigger replaces the count instead of adding to it: -3 and then 2 releases 2.
    const Case cases[] = {
        {{}, "quenvik", 1},
        {{5}, "fat", 5},
        {{5, 0}, "fat", 5},    // 0 leaves the count
        {{-3}, "quenvik", 0},  // negative empties
        {{-3, 2}, "quenvik", 2},
        // A level holds no more creatures than its limit, the toucher included.
        {{1000000}, "quenvik", Map::creatureLimit - 1},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        auto* spawner = add(new Spawner(0, 0, map.get()));
        for (const std::int32_t value : c.triggers) {
            spawner->trigger(value);
        }
        Quenvik* toucher = creature(c.kind, 40.7, 80.9, true);
        spawner->onCollision(toucher);
        const std::vector<Quenvik*> made = madeAfter(1);
        ASSERT_EQ(made.size(), c.released) << c.kind << " after " << c.triggers.size() << " triggers";
        for (const Quenvik* q : made) {
            EXPECT_EQ(q->typeName(), c.kind);
            EXPECT_FALSE(q->leader);
            // The place is cut to whole units: 40.7 becomes 40 and 80.9 becomes 80.
            EXPECT_FLOAT_EQ(q->x, 40.0f);
            EXPECT_FLOAT_EQ(q->y, 80.0f);
        }
        EXPECT_EQ(spawner->count, 0);
        spawner->onCollision(toucher);
        EXPECT_EQ(madeAfter(1).size(), c.released);
    }
}

} // namespace
