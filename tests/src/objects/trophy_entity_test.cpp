/*
 * Checks the trophy pick-up from construction and loading to collection. A pick-up shares its
 * Trophy with the statistics' list; when a creature touches it during map->update(), the trophy
 * goes into map->collectedTrophy, a crown effect appears and the pick-up leaves the map. Tests
 * therefore record a trophy first, place a pick-up on a creature's shape, run a step and then look
 * at the slot, the entity list and the scene's particles. The loader tests reach the same objects
 * through a map element's name.
 */
#include "objects/trophy_entity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/collision_box.h"
#include "level_fixture.h"
#include "map/map.h"
#include "progression/statistics.h"
#include "progression/trophy.h"
#include "quenvik/quenvik.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class TrophyEntityTest : public zr_test::LevelFixture {
protected:
    // Gives the map a body reaching from -20000 to 20000 both ways, so the creatures and pick-ups
    // placed between 0 and 5000 lie within it.
    TrophyEntityTest() { map->setBody(std::make_unique<CollisionBox>(-20000, -20000, 40000, 40000, Vector2d())); }

    // Appends to the list the loader searches by name, without looking for duplicates. The
    // returned pointer is the same object, so tests can compare identity and not just names.
    std::shared_ptr<Trophy> record(const std::string& name) {
        auto trophy = std::make_shared<Trophy>();
        trophy->name = name;
        statistics->trophies.trophies.push_back(trophy);
        return trophy;
    }
    // A joined creature; a leader far away keeps the level running.
    Quenvik* creature(std::int32_t x, std::int32_t y, bool leader = false) {
        Quenvik* c = map->addQuenvik("quenvik", x, y, leader);
        c->joined = true;
        return c;
    }
    // A pick-up standing where the creature's shape is.
    TrophyEntity* pickUpOn(const Quenvik& c, std::shared_ptr<Trophy> trophy) {
        // Taking the shape's own corner makes the two boxes overlap from the first step, wherever
        // the creature's shape lies relative to its position.
        auto* pickUp = new TrophyEntity(c.shape->getX(), c.shape->getY(), std::move(trophy));
        map->entities.push_back(pickUp);
        return pickUp;
    }
    // The "crown" effects in the scene.
    static std::vector<zr_Entity*> effects() {
        std::vector<zr_Entity*> crowns;
        // Other particles share the entity type, so the effect is told apart by its name property.
        // Effects from earlier steps are counted too while they remain in the scene.
        for (zr_Entity* effect : zr_EntityManager::instance->findEntitiesByType("zr_particle")) {
            if (effect->getProperty("zr_particle.name").getValue<std::string>() == "crown") {
                crowns.push_back(effect);
            }
        }
        return crowns;
    }
    static std::string text(zr_Entity* entity, const char* key) {
        return entity->getProperty(key).getValue<std::string>();
    }
    // Loads a map with one "Trophy" element; the pick-up's trophy, or null when none was built.
    std::shared_ptr<Trophy> loaded(const std::string& element) {
        load("<Map><Entities>" + element + "</Entities></Map>");
        // Null can mean that nothing was built or that the pick-up has no trophy; a test that
        // needs the difference has to look at map->entities as well.
        if (map->entities.empty()) {
            return nullptr;
        }
        auto* pickUp = dynamic_cast<TrophyEntity*>(map->entities.front());
        return pickUp ? pickUp->trophy : nullptr;
    }
};

TEST_F(TrophyEntityTest, ASquareOf64WithItsBoneAtTheFootScaledDown) {
    auto trophy = std::make_shared<Trophy>();
    // A second reference is handed over, so that the original can still be compared after the move
    // has emptied this one.
    std::shared_ptr<Trophy> given = trophy;
    TrophyEntity pickUp(100, 200, std::move(given));
    EXPECT_EQ(given, nullptr) << "taken over";
    EXPECT_EQ(pickUp.trophy, trophy);
    EXPECT_EQ(pickUp.kind, "trophy");
    EXPECT_FALSE(pickUp.solid);
    EXPECT_EQ(pickUp.shape->getX(), 100);
    EXPECT_EQ(pickUp.shape->getY(), 200);
    EXPECT_EQ(pickUp.shape->getSize().x, 64);
    EXPECT_EQ(pickUp.shape->getSize().y, 64);
    ASSERT_NE(pickUp.engineEntity, nullptr);
    EXPECT_EQ(text(pickUp.engineEntity, "spine"), "bone001");
    // Half the size across and the full size down: 100 + 32 = 132 and 200 + 64 = 264.
    EXPECT_EQ(pickUp.engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{132.0f, 264.0f, 50.0f}));
    EXPECT_EQ(pickUp.getScale(), (zr_Vector2{0.4f, 0.4f}));

    // Built without arguments it stands at the origin with the same size, but the 0.4 scale is not
    // applied.
    TrophyEntity bare;
    EXPECT_EQ(bare.trophy, nullptr);
    EXPECT_EQ(bare.shape->getSize().x, 64);
    EXPECT_EQ(bare.shape->getSize().y, 64);
    EXPECT_EQ(bare.engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{32.0f, 64.0f, 50.0f}));
    EXPECT_NE(bare.getScale(), (zr_Vector2{0.4f, 0.4f}));
}

TEST_F(TrophyEntityTest, TheFirstCreatureCollectsItOnceIntoTheSlotWithACrownEffectAtTheCorner) {
    creature(5000, 0, true);
    auto trophy = record("Golden Bone");
    Quenvik* first = creature(0, 0);
    // A second creature on the same spot touches the pick-up as well; the single effect below
    // shows that only one collection takes place.
    creature(0, 0);
    TrophyEntity* pickUp = pickUpOn(*first, trophy);
    // Copied before the step, because the pick-up is gone from the map afterwards and must not be
    // read again. The effect's depth of 49 differs from the skeleton's 50.
    const zr_Vector3 corner{pickUp->x, pickUp->y, 49.0f};
    map->update();

    EXPECT_EQ(map->collectedTrophy, trophy);
    EXPECT_FALSE(trophy->found) << "only the level-end screen marks it found";
    EXPECT_TRUE(map->entities.empty());
    const std::vector<zr_Entity*> made = effects();
    ASSERT_EQ(made.size(), 1u) << "collected once";
    zr_Entity* effect = made.front();
    EXPECT_EQ(effect->getProperty("position").getValue<zr_Vector3>(), corner);
    EXPECT_EQ(effect->getProperty("zr_particle.scale").getValue<zr_Vector2>(), (zr_Vector2{2.0f, 2.0f}));
    EXPECT_EQ(effect->getProperty("zr_particle.layer").getValue<std::uint32_t>(), 2u);
    EXPECT_FALSE(effect->getProperty("zr_particle.do_not_timeout").getValue<bool>()) << "nobody keeps it";
    EXPECT_EQ(effect->getParent(), root());
}

TEST_F(TrophyEntityTest, TheSlotKeepsTheLastCollectedAndAPickUpWithoutTrophyLeavesIt) {
    creature(5000, 0, true);
    auto first = record("Golden Bone");
    auto second = record("Red Collar");
    Quenvik* a = creature(0, 0);
    pickUpOn(*a, first);
    map->update();
    Quenvik* b = creature(1000, 0);
    pickUpOn(*b, second);
    map->update();
    EXPECT_EQ(map->collectedTrophy, second);

    auto* bare = new TrophyEntity;
    // The default constructor takes no position, so it is moved onto the creature by hand. It is
    // then collected like the others, but has no trophy to put into the slot.
    bare->setPosition(b->shape->getX(), b->shape->getY());
    map->entities.push_back(bare);
    map->update();
    EXPECT_TRUE(map->entities.empty());
    EXPECT_EQ(map->collectedTrophy, second);
    EXPECT_EQ(effects().size(), 3u) << "an effect for each, the bare one too";
}

TEST_F(TrophyEntityTest, ATriggerRemovesItWithoutCollecting) {
    creature(5000, 0, true);
    auto* pickUp = new TrophyEntity(0, 0, record("Golden Bone"));
    map->entities.push_back(pickUp);
    // Triggered before the step, it is removed without filling the slot or making an effect.
    pickUp->trigger(0);
    map->update();
    EXPECT_TRUE(map->entities.empty());
    EXPECT_EQ(map->collectedTrophy, nullptr);
    EXPECT_TRUE(effects().empty());
}

TEST_F(TrophyEntityTest, TheLoaderFindsTheNamedTrophyElseTheErrorTrophyElseBuildsNothing) {
    // The search takes the first record with the wanted name, then falls back to the one named
    // "Error Trophy", and without either builds no pick-up. A missing name attribute takes the
    // same fallback, as the x="1" element shows.
    auto bone = record("Golden Bone");
    record("Golden Bone"); // a second of the same name is never reached
    EXPECT_EQ(loaded(R"(<Trophy x="10" y="20" name="Golden Bone"/>)"), bone);
    EXPECT_EQ(map->entities.front()->x, 10.0f);
    EXPECT_EQ(map->entities.front()->y, 20.0f);
    EXPECT_EQ(loaded(R"(<Trophy name="Nobody's"/>)"), nullptr) << "no record and no error trophy";
    EXPECT_TRUE(map->entities.empty());

    auto error = record("Error Trophy");
    EXPECT_EQ(loaded(R"(<Trophy name="Nobody's"/>)"), error);
    EXPECT_EQ(loaded(R"(<Trophy x="1"/>)"), error);
    EXPECT_EQ(loaded(R"(<Trophy name="Golden Bone"/>)"), bone);
}

TEST_F(TrophyEntityTest, ALoadEmptiesTheSlot) {
    // Filled by hand so that the load has something to clear. The element names a recorded trophy,
    // so the text returned by the load must not report it as skipped.
    map->collectedTrophy = record("Golden Bone");
    const std::string said = load(R"(<Map><Entities><Trophy name="Golden Bone"/></Entities></Map>)");
    EXPECT_EQ(map->collectedTrophy, nullptr);
    EXPECT_EQ(said.find("skipped"), std::string::npos) << said;
}

} // namespace
