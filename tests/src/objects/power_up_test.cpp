/*
 * Checks the pick-ups: how they are built, which creature kinds each one changes, and what gets
 * counted. An item is laid at (0, 0) with a creature standing on it, and onCollision is called
 * directly except in the last test, where the level step finds the touch. A change of kind points
 * the creature at a record in the shared kinds map, so the checks compare addresses, and a change
 * to one record reaches the creatures that use it. A used item gets its remove flag; one that does
 * not suit the kind stays.
 */
#include "objects/air_tank.h"
#include "objects/alcohol.h"
#include "objects/burger.h"
#include "objects/club_mate.h"
#include "objects/pogo_stick.h"
#include "objects/salad.h"
#include "objects/sex_up.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "hazard_fixture.h"
#include "objects/box.h"
#include "progression/statistics.h"

namespace {

class PowerUpTest : public zr_test::HazardFixture {
protected:
    using Make = std::function<PowerUp*()>;
    // Maps a kind name to a function that builds the item, so nothing enters the level until the
    // entry is called.
    std::map<std::string, Make> makers() {
        return {
            {"AirTank", [this] { return object<AirTank>(0, 0); }},
            {"Alcohol", [this] { return object<Alcohol>(0, 0); }},
            {"Burger", [this] { return object<Burger>(0, 0); }},
            {"ClubMate", [this] { return object<ClubMate>(0, 0); }},
            {"PogoStick", [this] { return object<PogoStick>(0, 0); }},
            {"Salad", [this] { return object<Salad>(0, 0); }},
            {"SexUp", [this] { return object<SexUp>(0, 0); }},
        };
    }
    // A creature of the kind standing on the pick-up at (0, 0).
    Quenvik* eater(const std::string& kind) { return creature(kind, 16, 40); }
};

TEST_F(PowerUpTest, EachIsANonSolid32SquareShownByASkeletonOfItsOwn) {
    const std::map<std::string, std::string> skins = {
        {"AirTank", "airtank"}, {"Alcohol", "alcohol"}, {"Burger", "burger"}, {"ClubMate", "clubmate"},
        {"PogoStick", "pogostick"}, {"Salad", "salad"}, {"SexUp", "sexup"}};
    for (const auto& [name, make] : makers()) {
        PowerUp* item = make();
        EXPECT_EQ(item->kind, name);
        EXPECT_FALSE(item->solid);
        EXPECT_EQ(item->shape->getSize().x, 32);
        EXPECT_EQ(item->shape->getSize().y, 32);
        ASSERT_NE(item->engineEntity, nullptr);
        EXPECT_EQ(text(item->engineEntity, "spine"), "powerups001");
        EXPECT_EQ(text(item->engineEntity, "spine_skin"), skins.at(name));
        EXPECT_EQ(item->engineEntity->getProperty("position").getValue<zr_Vector3>(),
                  (zr_Vector3{16.0f, 32.0f, 50.0f}));
        item->trigger(1);
        EXPECT_FALSE(item->removeFlag) << name << ": a switch leaves it alone";
    }
}

TEST_F(PowerUpTest, WhatEachDoesToEachKind) {
    struct Case {
        const char* item;
        const char* kind;
        const char* becomes; // "" stays as it is, "dies"
        bool used;
    };
    // An item that does not suit the kind has no effect and stays for another creature. A burger
    // kills an already fat creature and is still used up. The ClubMate row is used without a
    // change of kind, as that item raises a value in the kind's record.
    const Case cases[] = {
        {"AirTank", "quenvik", "diver", true},     {"AirTank", "fat", "", false},
        {"AirTank", "diver", "", false},           {"Alcohol", "quenvik", "inverted", true},
        {"Alcohol", "pogo", "", false},            {"Burger", "quenvik", "fat", true},
        {"Burger", "fat", "dies", true},           {"Burger", "diver", "", false},
        {"PogoStick", "quenvik", "pogo", true},    {"PogoStick", "wheelie", "pogo", true},
        {"PogoStick", "pogo", "", false},          {"Salad", "fat", "quenvik", true},
        {"Salad", "quenvik", "", false},           {"Salad", "pogo", "", false},
        {"ClubMate", "small", "", true},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        PowerUp* item = makers().at(c.item)();
        Quenvik* eating = eater(c.kind);
        // Remembered by address, so that an unchanged creature must still point at the very same
        // record.
        const QuenvikType* before = eating->type;
        ASSERT_TRUE(item->collidesWith(*eating));
        item->onCollision(eating);
        const std::string label = std::string(c.item) + " with " + c.kind;
        EXPECT_EQ(item->removeFlag, c.used) << label;
        const std::string becomes = c.becomes;
        EXPECT_EQ(eating->removeFlag, becomes == "dies") << label;
        // There is no new kind to look up in these rows, and kinds.at would throw on a name it
        // does not hold.
        if (becomes.empty() || becomes == "dies") {
            EXPECT_EQ(eating->type, before) << label;
            continue;
        }
        // The shipped kind's own record (its movement values), skeleton and box.
        const QuenvikType& record = kinds.at(becomes);
        // Same address, not just equal values: the creature shares the record, so later changes to
        // it reach the creature.
        EXPECT_EQ(eating->type, &record) << label;
        EXPECT_EQ(eating->typeName(), becomes) << label;
        EXPECT_EQ(eating->width, static_cast<float>(record.collisionWidth)) << label;
        EXPECT_EQ(eating->height, static_cast<float>(record.collisionHeight)) << label;
        EXPECT_EQ(eating->shape->offset.y, -static_cast<double>(record.collisionHeight)) << label << ": the box stands on the feet";
        // The engine side takes the record's size, not the width and height of the game-side box
        // checked above.
        EXPECT_EQ(eating->engineEntity->getProperty("collision_size").getValue<double>(),
                  static_cast<double>(record.size))
            << label;
        const std::map<std::string, std::string> skeletons = {
            {"diver", "dog_05_bone"}, {"inverted", "dog_10_inverse"}, {"fat", "dog_02_big"},
            {"pogo", "dog_07_jumper"}, {"quenvik", "dog_01_normal"}};
        EXPECT_EQ(text(eating->engineEntity, "spine"), skeletons.at(becomes)) << label;
    }
}

TEST_F(PowerUpTest, ASexUpMakesTheFilelessKindOfDefaultValuesWhichOtherItemsTakeForAQuenvik) {
    // The entry must be absent at first, so that the one found below can only come from the
    // bottle.
    ASSERT_EQ(kinds.count("quenvella"), 0u) << "no kind file makes it";
    for (const char* kind : {"quenvik", "fat"}) {
        map->deleteObjects();
        Quenvik* eating = eater(kind);
        SexUp* bottle = object<SexUp>(0, 0);
        bottle->onCollision(eating);
        EXPECT_TRUE(bottle->removeFlag) << kind;
        ASSERT_EQ(&eating->getType(), &kinds.at("quenvella")) << kind;
        // Key and name differ: the record is stored under quenvella but calls itself quenvik.
        EXPECT_EQ(eating->typeName(), "quenvik") << kind;
        EXPECT_EQ(eating->getType().jump_height, 30.0) << kind << ": default values";
        EXPECT_EQ(text(eating->engineEntity, "spine"), "dog_01_normal") << kind;
        EXPECT_EQ(eating->width, 64.0f) << kind;
        EXPECT_EQ(eating->height, 112.0f) << kind;
        EXPECT_EQ(eating->shape->offset.y, -112.0) << kind << ": the box stands on the feet";
    }

    // Named "quenvik", the converted creature is one for every other item: a
    // salad leaves it, a second sex-up converts it to the same kind again, and
    // a burger fattens it.
    map->deleteObjects();
    Quenvik* converted = eater("quenvik");
    object<SexUp>(0, 0)->onCollision(converted);
    Salad* salad = object<Salad>(0, 0);
    salad->onCollision(converted);
    EXPECT_FALSE(salad->removeFlag);
    EXPECT_FALSE(converted->removeFlag) << "a salad killed it";
    SexUp* again = object<SexUp>(0, 0);
    again->onCollision(converted);
    EXPECT_TRUE(again->removeFlag);
    EXPECT_EQ(&converted->getType(), &kinds.at("quenvella"));
    object<Burger>(0, 0)->onCollision(converted);
    EXPECT_EQ(&converted->getType(), &kinds.at("fat"));
}

TEST_F(PowerUpTest, ABurgerCountsAndPushesTheFatCreatureLeftOfTheLastSolidObjectItOverlaps) {
    // The two boxes cover x 40 to 104 and -40 to 24, and the fat creature overlaps both. The order
    // of creation matters, because the last one in the list decides where it is pushed.
    object<Box>(40, -50, 64, 200, true, true, true, true, true, std::string("ground.png"));
    Box* later = object<Box>(-40, -50, 64, 200, true, true, true, true, true, std::string("ground.png"));
    Burger* burger = object<Burger>(0, 0);
    Quenvik* eating = creature("quenvik", 16, 40);
    const std::int32_t eaten = statistics->burgers_eaten;
    burger->onCollision(eating);
    EXPECT_EQ(statistics->burgers_eaten, eaten + 1);
    // Left of the later box by the fat kind's width plus a gap of 0.1; going by the first box
    // would put the creature 80 units further right.
    EXPECT_FLOAT_EQ(eating->x, static_cast<float>(later->shape->getX() - kinds.at("fat").collisionWidth - 0.1));
    EXPECT_FLOAT_EQ(eating->y, 40.0f);

    // A fat creature dies of the next one; that is no burger eaten.
    Burger* second = object<Burger>(0, 0);
    Quenvik* fat = creature("fat", 16, 40);
    const std::int32_t killed = statistics->quenviks_killed;
    second->onCollision(fat);
    EXPECT_TRUE(fat->removeFlag);
    EXPECT_EQ(statistics->burgers_eaten, eaten + 1);
    EXPECT_EQ(statistics->quenviks_killed, killed + 1);
}

TEST_F(PowerUpTest, ClubMateRaisesTheJumpHeightOfTheWholeKindByTenEachTime) {
    const double small = kinds.at("small").jump_height;
    const double fat = kinds.at("fat").jump_height;
    Quenvik* first = creature("small", 16, 40);
    Quenvik* second = creature("small", 16, 40);
    object<ClubMate>(0, 0)->onCollision(first);
    object<ClubMate>(0, 0)->onCollision(second);
    EXPECT_DOUBLE_EQ(kinds.at("small").jump_height, small + 20.0);
    // The first creature drank once but shows both rises, 10 + 10, because it reads the record it
    // shares with the second.
    EXPECT_DOUBLE_EQ(first->getType().jump_height, small + 20.0);
    EXPECT_DOUBLE_EQ(kinds.at("fat").jump_height, fat);
}

TEST_F(PowerUpTest, OnlyTheFirstOfTwoCreaturesIsServedByAPickUpUsedInTheLevelStep) {
    object<AirTank>(0, 0);
    // This one is the leader that keeps the level running, and it stands before the second
    // creature in the list, so the step reaches it first.
    Quenvik* first = creature("quenvik", 16, 40, true);
    Quenvik* second = creature("quenvik", 16, 40);
    map->update();
    // Both creatures stand on the item, so its use by the first must stop it from serving the
    // second within the same step.
    EXPECT_EQ(first->typeName(), "diver");
    EXPECT_EQ(second->typeName(), "quenvik");
    // The used item leaves the list in the same level pass that used it, with no engine update
    // needed.
    EXPECT_TRUE(map->entities.empty());
}

} // namespace
