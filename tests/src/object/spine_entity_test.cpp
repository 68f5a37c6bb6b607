/*
 * Checks how a SpineEntity drives the skeleton entity that draws it. The kind and variant choose
 * the skeleton file and skin, setPosition places the picture together with the collision shape,
 * and step copies the tint over. The lifetime tests rest on one rule: a replaced or abandoned
 * skeleton stays in the scene tree until the next applyTreeChanges, so each looks at the tree
 * before or after that call on purpose.
 */
#include "object/spine_entity.h"

#include "collision/collision_body.h"
#include "scene_fixture.h"
#include "zr_message/src/zr_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class SpineEntityTest : public zr_test::SceneFixture {
protected:
    // Names the skeletons to the scene fixture up front; a test for a kind drawn from another
    // skeleton has to extend this list.
    SpineEntityTest()
        : SceneFixture({"mushroom001", "block001", "key001", "dog_06_sprinter", "dog_01_normal", "plants001",
                        "schalter001", "texture_deco", "door001"}) {}

    static std::string text(zr_Entity* entity, const char* key) {
        return entity->getProperty(key).getValue<std::string>();
    }
    // Turning vectors into standard pairs lets one EXPECT_EQ compare both coordinates and print
    // them when they differ.
    static std::pair<double, double> pair(const Vector2d& v) { return {v.x, v.y}; }
    static std::pair<double, double> xy(double x, double y) { return {x, y}; }
    static zr_Vector3 skeletonPosition(const SpineEntity& object) {
        return object.engineEntity->getProperty("position").getValue<zr_Vector3>();
    }
};

TEST_F(SpineEntityTest, SkeletonStandsAtTheBottomCentreOfTheBoxAtItsDepth) {
    SpineEntity object("door", "", 1, 0, 0, 64, 32, 1.0, 40.0);
    EXPECT_EQ(skeletonPosition(object), (zr_Vector3{0, 0, 40})); // until placed
    EXPECT_EQ(pair(object.shape->getSize()), xy(0, 0));          // the shape keeps its size until setSize

    object.setPosition(100, 200);
    // The box is 64 by 32, so the skeleton stands at x = 100 + 64 / 2 = 132 and y = 200 + 32 =
    // 232; the depth is the constructor's last argument.
    EXPECT_EQ(skeletonPosition(object), (zr_Vector3{132, 232, 40}));
    EXPECT_EQ(pair(object.shape->getPosition()), xy(100, 200));

    object.setSize(32, 32);
    // A new size alone does not move the skeleton. Only the next setPosition uses it, giving x =
    // 100 + 32 / 2 = 116.
    EXPECT_EQ(skeletonPosition(object), (zr_Vector3{132, 232, 40}));
    object.setPosition(100, 200);
    EXPECT_EQ(skeletonPosition(object), (zr_Vector3{116, 232, 40}));
    EXPECT_EQ(object.kind, "notSet");
}

TEST_F(SpineEntityTest, KindChoosesSkeletonAndSkinOrKeepsTheVariant) {
    struct Case {
        const char* kind;
        const char* variant;
        const char* skeleton;
        const char* skin;
    };
    // Three outcomes are covered: a skin fixed by the kind (lock, owl), the variant passed through
    // as the skin (key), and an empty variant that stays empty.
    const Case cases[] = {
        {"lock", "rot", "block001", "shadow_on"},  // a fixed skin wins over the variant
        {"key", "rot", "key001", "rot"},
        {"key", "", "key001", ""},
        {"quenvella", "", "dog_01_normal", ""},
        {"owl", "x", "texture_deco", "005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.variant);
        SpineEntity object(c.kind, c.variant, 1, 0, 0, 32, 32, 1.0, 50.0);
        EXPECT_EQ(text(object.engineEntity, "spine"), c.skeleton);
        EXPECT_EQ(text(object.engineEntity, "spine_skin"), c.skin);
    }
}

TEST_F(SpineEntityTest, RandomSkinsDrawEveryEntryOfTheirListAndNothingElse) {
    // A fixed seed makes values drawn from std::rand repeat from run to run, so the outcome does
    // not change by chance.
    std::srand(7);
    struct Case {
        const char* kind;
        std::set<std::string> skins;
    };
    std::set<std::string> pilz;
    for (int i = 1; i <= 13; ++i) {
        // Pads the number to three digits: 9 becomes pilz009 and 10 becomes pilz010.
        pilz.insert((i < 10 ? "pilz00" : "pilz0") + std::to_string(i));
    }
    const Case cases[] = {
        {"mushroom", pilz},
        {"flower", {"p001", "p002", "p003", "p004", "p005", "p006", "p007", "p008", "p009", "p010"}},
        {"wheelie", {"brille01", "brille02", "brille03", "brille04"}},
        {"schalter", {"blau", "gelb", "gruen", "rot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::set<std::string> seen;
        SpineEntity object(c.kind, "ignored", 1, 0, 0, 32, 32, 1.0, 50.0);
        // The longest list has 13 skins, so with even draws the chance of missing a given one in
        // 400 tries is (12/13)^400, about 1 in 10^14.
        for (int i = 0; i < 400; ++i) {
            object.createSkeleton(c.kind, "ignored");
            seen.insert(text(object.engineEntity, "spine_skin"));
        }
        EXPECT_EQ(seen, c.skins);
        // Each createSkeleton call left its predecessor waiting in the tree; this clears the
        // hundreds of them before the next kind is tried.
        applyTreeChanges();
    }
}

TEST_F(SpineEntityTest, UnknownKindThrowsNamingIt) {
    try {
        // Kinds are matched by case: "mushroom" is a known one, the capital letter makes it
        // unknown.
        SpineEntity object("Mushroom", "", 1, 0, 0, 32, 32, 1.0, 50.0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Es gibt keine Spine Datei fuer das Objekt: Mushroom");
    }
    // A constructor that throws gets no destructor call, so it must not have put anything into the
    // tree before failing.
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(SpineEntityTest, NewSkeletonReplacesTheOldOneWhichTheTreeDeletes) {
    SpineEntity object("key", "", 1, 0, 0, 32, 32, 1.0, 41.0);
    zr_Entity* old = object.engineEntity;
    object.createSkeleton("lock", "");
    // The old skeleton still exists until the next update, so the new one cannot have been given
    // the same address.
    ASSERT_NE(object.engineEntity, old);
    EXPECT_EQ(text(object.engineEntity, "spine"), "block001");
    applyTreeChanges();
    // From here on old may only be compared as an address, not dereferenced.
    EXPECT_FALSE(inTree(old));
    EXPECT_TRUE(inTree(object.engineEntity));
    object.setPosition(10, 20);
    // The replacement takes over size and depth from the object: 10 + 32 / 2 = 26, 20 + 32 = 52,
    // depth 41.
    EXPECT_EQ(skeletonPosition(object), (zr_Vector3{26, 52, 41}));
}

TEST_F(SpineEntityTest, StepWritesTheTintAndAccessorsReachTheSkeleton) {
    SpineEntity object("key", "", 1, 0, 0, 32, 32, 1.0, 41.0);
    object.tint = 0x00FFFFFFu;
    // Assigning tint changes only the object's field; the skeleton's colour follows in step.
    object.step();
    EXPECT_EQ(object.engineEntity->getProperty("colour").getValue<std::uint32_t>(), 0x00FFFFFFu);
    object.setScale(-0.5f, 0.5f);
    object.setRotation(1.25);
    EXPECT_EQ(object.getScale(), (zr_Vector2{-0.5f, 0.5f}));
    EXPECT_EQ(object.getRotation(), 1.25);
    EXPECT_EQ(object.engineEntity->getProperty("scale").getValue<zr_Vector2>(), (zr_Vector2{-0.5f, 0.5f}));
    // Scaling affects the picture alone, so the size is still 32 by 32 at half scale.
    EXPECT_EQ(object.getSize(), std::make_pair(32.0f, 32.0f));
}

// A picture deleted from outside (a bomb removes its own) is forgotten: the
// object still moves, and neither its step nor its end touch the deleted entity.
TEST_F(SpineEntityTest, PictureDeletedFromOutsideIsForgotten) {
    auto* object = new SpineEntity("key", "", 1, 0, 0, 32, 32, 1.0, 41.0);
    zr_Entity* picture = object->engineEntity;
    picture->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    // The pointer is cleared while the message is being handled, before the tree has applied the
    // deletion, which leaves no moment when the object holds a deleted entity.
    EXPECT_EQ(object->engineEntity, nullptr);
    applyTreeChanges();
    EXPECT_FALSE(inTree(picture));

    object->setPosition(5, 6);
    EXPECT_EQ(pair(object->shape->getPosition()), xy(5, 6));
    object->step();
    // Without a skeleton to ask, getScale answers with the neutral scale of 1 by 1.
    EXPECT_EQ(object->getScale(), (zr_Vector2{1, 1}));
    delete object;
    applyTreeChanges();
    EXPECT_TRUE(root()->getChildren().empty());
}

TEST_F(SpineEntityTest, DestroyingTheObjectHandsItsPictureToTheTree) {
    auto* object = new SpineEntity("key", "", 1, 0, 0, 32, 32, 1.0, 41.0);
    zr_Entity* picture = object->engineEntity;
    delete object;
    EXPECT_TRUE(inTree(picture)); // deleted at the next update, not at once
    applyTreeChanges();
    EXPECT_FALSE(inTree(picture));
}

} // namespace
