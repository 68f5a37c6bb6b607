/*
 * Checks how keys are carried and how they open locks. A key and its carrier point at each other,
 * so the tests look at both ends after a pick-up, a death or a deletion. A lock opens inside its
 * own collidesWith: for a touching carrier with a matching key it flags itself for removal and
 * reports no contact. Some tests call these methods directly, others run map->update(), which also
 * moves carried items and removes opened locks.
 */
#include "objects/key.h"
#include "objects/lock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "items_fixture.h"
#include "objects/bomb.h"
#include "zr_entity/src/zr_entity.h"

namespace {

class KeyLockTest : public zr_test::ItemsFixture {
protected:
    static std::string text(zr_Entity* entity, const char* key) { return entity->getProperty(key).getValue<std::string>(); }
    // A creature standing inside the box of a lock at (0, 0), carrying the item.
    Quenvik* carrierOf(Collectable* item) {
        // The box of such a lock spans -20 to 155 and 0 to 130. pickUp does not check the
        // distance, so the item itself can lie far from both creature and lock.
        Quenvik* c = creature("quenvik", 60, 100);
        EXPECT_TRUE(item->pickUp(c));
        return c;
    }
};

TEST_F(KeyLockTest, KeyLies50BelowItsPointWithA30By80BoxUntilACarrierMovesIt) {
    Key* key = add(new Key(100, 200, 3));
    EXPECT_EQ(key->kind, "key");
    EXPECT_FALSE(key->solid);
    EXPECT_EQ(key->colour, 3);
    EXPECT_EQ(box(*key), (std::array<double, 4>{100, 250, 30, 80}));
    ASSERT_NE(key->engineEntity, nullptr);
    EXPECT_EQ(text(key->engineEntity, "spine"), "key001");
    // The skeleton stands at the middle and the lower edge of the box: 100 + 15 and 250 + 80.
    EXPECT_EQ(key->engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{115.0f, 330.0f, 41.0f}));

    // A creature reaching into the box's lower end takes it and carries it 160 above itself.
    bystander();
    Quenvik* c = creature("quenvik", 130, 440);
    map->update();
    ASSERT_EQ(c->getCarried(), key);
    EXPECT_TRUE(key->taken);
    EXPECT_EQ(key->carrier, c);
    // The pass that picks the key up leaves it in place; it follows its carrier from the next pass
    // on.
    EXPECT_EQ(box(*key), (std::array<double, 4>{100, 250, 30, 80}));
    map->update();
    EXPECT_FLOAT_EQ(key->x, c->x - 15.0f);
    EXPECT_FLOAT_EQ(key->y, c->y - 160.0f);
    // A carried key has its box at y - 25, not at y + 50 as when lying. The 15 in x is half the
    // box's width and centres it on the carrier.
    EXPECT_EQ(box(*key), (std::array<double, 4>{key->x, key->y - 25.0, 30, 80}));
}

TEST_F(KeyLockTest, PickUpRefusesATakenItemABusyCarrierAndACreatureBeingRemoved) {
    struct Case {
        const char* label;
        bool itemTaken;
        bool creatureCarries;
        bool creatureRemoved;
        bool taken;
    };
    const Case cases[] = {
        {"free key, free creature", false, false, false, true},
        {"key carried by another", true, false, false, false},
        {"creature carries a bomb", false, true, false, false},
        {"creature being removed", false, false, true, false},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Key* key = add(new Key(0, 0, 1));
        Bomb* held = add(new Bomb(map.get()));
        if (c.itemTaken) {
            ASSERT_TRUE(key->pickUp(creature("quenvik", 0, 0)));
        }
        Quenvik* tested = creature("fat", 10, 0);
        if (c.creatureCarries) {
            ASSERT_TRUE(held->pickUp(tested));
        }
        tested->removeFlag = c.creatureRemoved;
        // Null unless another creature holds the key; a refusal must leave it unchanged.
        Quenvik* before = key->carrier;
        key->onCollision(tested);
        EXPECT_EQ(key->carrier == tested, c.taken) << c.label;
        EXPECT_EQ(tested->getCarried() == key, c.taken) << c.label;
        if (!c.taken) {
            EXPECT_EQ(key->carrier, before) << c.label;
            EXPECT_EQ(tested->getCarried(), c.creatureCarries ? held : nullptr) << c.label;
        }
    }
}

TEST_F(KeyLockTest, SecondKeyStaysLyingUntilACreatureWithFreePawsTouchesIt) {
    bystander();
    Key* first = add(new Key(0, 0, 1));
    Key* second = add(new Key(10, 0, 2));
    // The boxes span 0 to 30 and 10 to 40, so this creature touches both in one pass. It takes the
    // first key in the list and is then too loaded for the second.
    Quenvik* busy = creature("quenvik", 20, 120);
    map->update();
    EXPECT_EQ(busy->getCarried(), first);
    EXPECT_FALSE(second->taken);

    // Once the carrier has moved off, another creature picks the second key up.
    Quenvik* other = creature("quenvik", 25, 120);
    map->update();
    EXPECT_EQ(other->getCarried(), second);
    EXPECT_EQ(busy->getCarried(), first);
}

TEST_F(KeyLockTest, KeyIsFreeWhereItLiesAfterItsCarrierDiesOrIsDeleted) {
    // Both ways of losing a carrier must free the key. After die() the creature still exists; when
    // it is deleted, its destructor has to clear the key's pointer.
    for (const bool deleted : {false, true}) {
        map->deleteObjects();
        Key* key = add(new Key(0, 0, 1));
        Quenvik* carrier = creature("quenvik", 500, 500);
        ASSERT_TRUE(key->pickUp(carrier));
        key->setPosition(340, 340);
        if (deleted) {
            // The map must drop the creature before the delete, or its list would keep a dangling
            // pointer.
            map->creatures.remove(carrier);
            delete carrier;
        } else {
            carrier->die();
            EXPECT_EQ(carrier->getCarried(), nullptr);
        }
        EXPECT_FALSE(key->taken);
        EXPECT_EQ(key->carrier, nullptr);
        EXPECT_FLOAT_EQ(key->x, 340.0f);
        Quenvik* next = creature("quenvik", 0, 0);
        // The key lies at 340 and this creature stands at 0: onCollision takes the contact as
        // given and does not measure it.
        key->onCollision(next);
        EXPECT_EQ(next->getCarried(), key) << "deleted " << deleted;
    }
}

TEST_F(KeyLockTest, DeletingACarriedItemClearsItsCarriersPointer) {
    // Not passed to add(), since the test deletes the key itself and the map must not hold it
    // then.
    auto* key = new Key(0, 0, 1);
    Quenvik* c = creature("quenvik", 0, 0);
    ASSERT_TRUE(key->pickUp(c));
    delete key;
    EXPECT_EQ(c->getCarried(), nullptr);
}

TEST_F(KeyLockTest, LockOpensOnlyForACarriedKeyOfItsColourIndex) {
    struct Case {
        std::int32_t keyColour;
        std::int32_t lockColour;
        // Empty means no trigger; 0 cannot stand for that, as a trigger with 0 is a case of its
        // own.
        std::optional<std::int32_t> keyTrigger;
        std::optional<std::int32_t> lockTrigger;
        bool opens;
    };
    // Colours from the constructor are compared as they are, so 7 opens 7 but not 2. A trigger
    // stores its value modulo 5, while -1 stays -1.
    const Case cases[] = {
        {2, 2, {}, {}, true},
        {2, 3, {}, {}, false},
        {7, 7, {}, {}, true},
        {7, 2, {}, {}, false},
        {7, 2, 7, {}, true},   // 7 % 5 on the key
        {7, 7, 7, {}, false},  // the key is 2 now, the lock still 7
        {7, 7, 7, 7, true},    // both 2
        {0, 4, -1, {}, false}, // -1 matches only -1
        {0, 0, -1, -1, true},
        {3, -1, -1, {}, true}, // a lock loaded with -1
        {1, 1, 0, {}, false},  // a trigger with 0 sets 0
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Lock* lock = add(new Lock(0, 0, c.lockColour));
        Key* key = add(new Key(1000, 0, c.keyColour));
        if (c.keyTrigger) {
            key->trigger(*c.keyTrigger);
        }
        if (c.lockTrigger) {
            lock->trigger(*c.lockTrigger);
        }
        Quenvik* carrier = carrierOf(key);
        // This call does the opening: with a matching key it returns false although the boxes
        // overlap, and sets removeFlag. The carrier keeps the key.
        const bool touches = lock->collidesWith(*carrier);
        const std::string label = "key " + std::to_string(c.keyColour) + " lock " + std::to_string(c.lockColour);
        EXPECT_EQ(touches, !c.opens) << label;
        EXPECT_EQ(lock->removeFlag, c.opens) << label;
        EXPECT_EQ(carrier->getCarried(), key) << label;
    }
}

TEST_F(KeyLockTest, CarriersWithoutAKeyOnlyTouchTheLock) {
    Lock* lock = add(new Lock(0, 0, 0));
    Quenvik* empty = creature("quenvik", 60, 100);
    EXPECT_TRUE(lock->collidesWith(*empty));
    Quenvik* bomber = carrierOf(add(new Bomb(map.get())));
    EXPECT_TRUE(lock->collidesWith(*bomber));
    EXPECT_FALSE(lock->removeFlag);
    // Far away nothing touches, key or not.
    Key* key = add(new Key(0, 0, 0));
    Quenvik* far = creature("quenvik", 2000, 100);
    ASSERT_TRUE(key->pickUp(far));
    // False could mean opened or out of reach, and the indices do match here; the flag checked
    // next tells the two apart.
    EXPECT_FALSE(lock->collidesWith(*far));
    EXPECT_FALSE(lock->removeFlag);
}

TEST_F(KeyLockTest, OneKeyOpensEveryLockOfItsIndexInTheLevelAndStaysWithItsCarrier) {
    bystander();
    // near and other share one place, so only the index decides between them; far has the right
    // index but is out of reach at first.
    Lock* near = add(new Lock(0, 0, 2));
    Lock* other = add(new Lock(0, 0, 3));
    Lock* far = add(new Lock(600, 0, 2));
    Key* key = add(new Key(5000, 0, 2));
    Quenvik* carrier = carrierOf(key);
    map->update();
    // near may be destroyed by now, so it is only compared with the list, not followed.
    EXPECT_EQ(std::count(map->entities.begin(), map->entities.end(), near), 0);
    EXPECT_EQ(std::count(map->entities.begin(), map->entities.end(), other), 1);
    EXPECT_EQ(std::count(map->entities.begin(), map->entities.end(), far), 1);

    map->update(); // the creature's step takes its position from its skeleton entity
    // The far lock's box spans 580 to 755, so 660 lies inside. The skeleton is moved because the
    // creature's next step would overwrite a changed x.
    carrier->engineEntity->getProperty("position").getValue<zr_Vector3>() = zr_Vector3{660.0f, 100.0f, 40.0f};
    map->update();
    EXPECT_EQ(std::count(map->entities.begin(), map->entities.end(), far), 0);
    EXPECT_EQ(carrier->getCarried(), key);
}

TEST_F(KeyLockTest, LockIsA175By130BlockWithAStaticBodyThatLeavesWithIt) {
    auto* lock = new Lock(100, 200, 1);
    EXPECT_EQ(lock->kind, "lock");
    EXPECT_TRUE(lock->solid);
    EXPECT_EQ(box(*lock), (std::array<double, 4>{80, 200, 175, 130}));
    ASSERT_NE(lock->engineEntity, nullptr);
    EXPECT_EQ(text(lock->engineEntity, "spine"), "block001");
    EXPECT_EQ(text(lock->engineEntity, "spine_skin"), "shadow_on");
    EXPECT_EQ(lock->engineEntity->getProperty("position").getValue<zr_Vector3>(),
              (zr_Vector3{187.5f, 330.0f, 50.0f}));

    zr_Entity* body = lock->body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getType(), "zr_collision");
    EXPECT_EQ(body->getParent(), root());
    // The body lies inside the lock's box on all sides: 100 to 245 within 80 to 255, and 240 to
    // 300 within 200 to 330. A carrier therefore touches the box before it runs into the body.
    EXPECT_EQ(body->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{100.0f, 200.0f, 60.0f}));
    EXPECT_EQ(body->getProperty("vertices").getValue<zr_Vector2List>(),
              (zr_Vector2List{{0, 40}, {0, 100}, {145, 100}, {145, 40}}));
    // 0 is Box2D's static body type.
    EXPECT_EQ(body->getProperty("b2body_type").getValue<std::int32_t>(), 0);
    EXPECT_EQ(body->getProperty("collision_mask").getValue<std::uint32_t>(), 0xffffu);
    EXPECT_EQ(body->getProperty("collision_category").getValue<std::uint32_t>(), 0x1000u);
    EXPECT_EQ(body->getProperty("zr_collision.touch_friction").getValue<double>(), 0.3);

    // Copied now because body must not be followed once the lock is deleted.
    const std::uint32_t bodyId = body->id;
    delete lock;
    manager().update();
    for (const zr_Entity* e : manager().findEntitiesByType("zr_collision")) {
        EXPECT_NE(e->id, bodyId);
    }
}

TEST_F(KeyLockTest, LoaderBuildsKeysAndLocksAndAReloadDropsCarriedItemsFirst) {
    load(R"(<?xml version="1.0"?><Map><Quenviks><Quenvik type="quenvik" x="5000" y="0" leader="1"/></Quenviks>
        <Entities><Key x="10" y="20" color="7"/><Lock x="300" y="40" color="-1"/><Key/></Entities></Map>)");
    ASSERT_EQ(map->entities.size(), 3u);
    auto it = map->entities.begin();
    auto* key = dynamic_cast<Key*>(*it++);
    auto* lock = dynamic_cast<Lock*>(*it++);
    auto* plain = dynamic_cast<Key*>(*it++);
    ASSERT_TRUE(key && lock && plain);
    // The loader keeps 7 and -1 as written, without the modulo a trigger applies; a missing color
    // gives 0.
    EXPECT_EQ(key->colour, 7);
    EXPECT_EQ(box(*key), (std::array<double, 4>{10, 70, 30, 80}));
    EXPECT_EQ(lock->colour, -1);
    EXPECT_EQ(box(*lock), (std::array<double, 4>{280, 40, 175, 130}));
    EXPECT_EQ(plain->colour, 0);

    Quenvik* leader = map->creatures.front();
    ASSERT_TRUE(key->pickUp(leader));
    // The leader outlives the reload but the items are replaced, so it must not keep its old key.
    // The pointers key, lock and plain are stale from here on.
    map->reloadObjects();
    EXPECT_EQ(leader->getCarried(), nullptr);
    ASSERT_EQ(map->entities.size(), 3u);
    EXPECT_FALSE(dynamic_cast<Key*>(map->entities.front())->taken);
}

} // namespace
