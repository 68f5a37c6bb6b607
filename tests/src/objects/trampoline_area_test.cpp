/*
 * Checks how trampolines and the accelerator, slime and no-jump areas act on creatures that touch
 * them. Some tests put a velocity into the creature and call onCollision directly; others set
 * properties on its engine entity and run map->update(), which reads that velocity and lets
 * objects act in three passes. Results are read from the creature's fields, from the impulses sent
 * to its engine entity and from the properties of the object's skeleton entity. Listeners must be
 * attached before the collision or step whose messages they record. The loader tests build the
 * same objects from map XML and check defaults and derived boxes.
 */
#include "objects/trampoline.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "camera/area_constraint.h"
#include "engine_test_support.h"
#include "items_fixture.h"
#include "objects/accelerator.h"
#include "objects/green_slime.h"
#include "objects/no_jump.h"
#include "scene_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messages.h"

namespace {

class TrampolineAreaTest : public zr_test::ItemsFixture {
protected:
    // The impulses the creature's skeleton entity was sent, in order.
    static std::vector<zr_Vector2> impulses(const zr_test::HeardMessages& heard) {
        std::vector<zr_Vector2> found;
        // Filtering by id keeps the order in which the messages were heard, so a test can compare
        // by index: a kick comes before the push that follows it.
        for (const zr_Message& m : heard.messages) {
            if (m.id == ZR_MESSAGE_APPLY_IMPULSE) {
                found.push_back(vector2(m, "impulse"));
            }
        }
        return found;
    }
    // The velocity the creature's next step reads; on the ground, its steering
    // pushes by force, not by impulse.
    static void setVelocity(Quenvik* c, float vx, float vy) {
        // Written to the body's property because a step overwrites the creature's own velocity
        // field from it.
        c->engineEntity->getProperty("velocity").setValue(zr_Vector2{vx, vy});
        c->engineEntity->getProperty("grounded").setValue(true);
    }
    static std::string text(zr_Entity* entity, const char* key) { return entity->getProperty(key).getValue<std::string>(); }
};

TEST_F(TrampolineAreaTest, TrampolineIsA60By70BoxWithItsSkeletonAtTheBottomCentre) {
    Trampoline t(100, 200, 3.5);
    EXPECT_EQ(t.kind, "trampoline");
    EXPECT_FALSE(t.solid);
    EXPECT_EQ(t.speed, 3.5);
    EXPECT_EQ(box(t), (std::array<double, 4>{100, 200, 60, 70}));
    ASSERT_NE(t.engineEntity, nullptr);
    EXPECT_EQ(text(t.engineEntity, "spine"), "trampoline001");
    // The skeleton stands at half the width and the full height: 100 + 60 / 2 = 130 and 200 + 70 =
    // 270.
    EXPECT_EQ(t.engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{130.0f, 270.0f, 50.0f}));
}

TEST_F(TrampolineAreaTest, BouncePushesByTheFallSpeedWithTheKindsCapAndKicksSlowWheelies) {
    // An empty kick or push means that this impulse must not be sent. When both are set, the kick
    // has to arrive first.
    struct Case {
        const char* kind;
        double vx;
        double vy;
        std::optional<zr_Vector2> kick;
        std::optional<zr_Vector2> push;
    };
    // The push is -vx / 200 across and -vy / divisor upwards. The divisor is 65 for the wheelie
    // and for a quenvik up to 1500, and 73 above that and for the fat kind. So 1825 / 73 = 25 just
    // reaches the quenvik's cap and 876 / 73 = 12 the fat one's, while 3000 stays at 25. Quenvik
    // and fat get nothing at 500 but are pushed at 600. A wheelie is pushed even at 0, though not
    // at -10, and at 0 and 4.5 it first gets a kick of -5, which 300 no longer earns.
    const Case cases[] = {
        {"quenvik", 0, 0, {}, {}},
        {"quenvik", 0, 500, {}, {}},
        {"fat", 0, 500, {}, {}},
        {"wheelie", 0, -10, {}, {}},
        {"wheelie", 100, 0, zr_Vector2{0, -5}, zr_Vector2{-0.5f, 0}},
        {"wheelie", 0, 4.5, zr_Vector2{0, -5}, zr_Vector2{0, static_cast<float>(-4.5 / 65)}},
        {"wheelie", 0, 300, {}, zr_Vector2{0, static_cast<float>(-300.0 / 65)}},
        {"quenvik", 400, 600, {}, zr_Vector2{-2, static_cast<float>(-600.0 / 65)}},
        {"quenvik", 0, 1500, {}, zr_Vector2{0, static_cast<float>(-1500.0 / 65)}},
        {"quenvik", 0, 1501, {}, zr_Vector2{0, static_cast<float>(-1501.0 / 73)}},
        {"quenvik", 0, 1825, {}, zr_Vector2{0, -25}},
        {"quenvik", -800, 3000, {}, zr_Vector2{4, -25}},
        {"fat", 0, 600, {}, zr_Vector2{0, static_cast<float>(-600.0 / 73)}},
        {"fat", 0, 876, {}, zr_Vector2{0, -12}},
        {"fat", 0, 1700, {}, zr_Vector2{0, -12}},
    };
    for (const Case& c : cases) {
        map->deleteObjects();
        Trampoline* t = add(new Trampoline(0, 0, 2.0));
        Quenvik* q = creature(c.kind, 30, 60);
        // Set on the creature itself, as no step runs here that would replace it with the body's
        // velocity.
        q->velocity = Vector2d(c.vx, c.vy);
        q->airborne = true;
        zr_test::HeardMessages onCreature;
        onCreature.listenOn(q->engineEntity, {ZR_MESSAGE_APPLY_IMPULSE});
        zr_test::HeardMessages onTrampoline;
        onTrampoline.listenOn(t->engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
        // One direct call stands for a single pass, so at most one kick and one push can follow.
        // During a map step the same bounce would repeat in each pass.
        t->onCollision(q);

        const std::string label = std::string(c.kind) + " at (" + std::to_string(c.vx) + ", " + std::to_string(c.vy) + ")";
        // Touching the trampoline ends the airborne state even in the cases without an impulse.
        EXPECT_FALSE(q->airborne) << label;
        std::vector<zr_Vector2> expected;
        if (c.kick) {
            expected.push_back(*c.kick);
        }
        if (c.push) {
            expected.push_back(*c.push);
        }
        const std::vector<zr_Vector2> got = impulses(onCreature);
        // Stops the test on a count mismatch, because the loop below indexes both vectors with the
        // same i.
        ASSERT_EQ(got.size(), expected.size()) << label;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << label;
            EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << label;
        }
        const std::vector<std::string> animations = onTrampoline.strings(ZR_MESSAGE_PLAY_ANIMATION, "name");
        // The animation goes with the push: it plays once, unlooped, when there is one and not at
        // all otherwise. Its speed argument is 3.0 although the trampoline's own speed here is
        // 2.0.
        if (c.push) {
            ASSERT_EQ(animations, std::vector<std::string>{"jump"}) << label;
            const zr_Message& jump = onTrampoline.messages.front();
            EXPECT_FALSE(jump.findArgument("loop")->value.getValue<bool>());
            EXPECT_EQ(jump.findArgument("speed")->value.getValue<double>(), 3.0);
        } else {
            EXPECT_TRUE(animations.empty()) << label;
        }
    }
}

TEST_F(TrampolineAreaTest, ObjectsActInEachOfTheThreePassesFromTheVelocityTheStepRead) {
    bystander();
    Trampoline* t = add(new Trampoline(0, 0, 2.0));
    // A given width of 264 leaves a box 200 wide, here 1000 to 1200, and a creature at 1050 spans
    // 1018 to 1082, inside it. The three objects lie 1000 units apart so that each creature
    // touches just one of them.
    auto* slime = add(new GreenSlime(1000, 0, 264, 100));
    auto* fast = add(new Accelerator(2000, 0, 264, 100, 50));
    Quenvik* bouncer = creature("quenvik", 30, 60);
    setVelocity(bouncer, 0, 600);
    Quenvik* slowed = creature("quenvik", 1050, 90);
    setVelocity(slowed, 300, 0);
    Quenvik* sped = creature("quenvik", 2050, 90);
    // The accelerator's 50 is added in the direction of motion in each pass: -300 becomes -350,
    // -400 and then -450.
    setVelocity(sped, -300, 0);
    zr_test::HeardMessages bounced;
    bounced.listenOn(bouncer->engineEntity, {ZR_MESSAGE_APPLY_IMPULSE});
    zr_test::HeardMessages braked;
    braked.listenOn(slowed->engineEntity, {ZR_MESSAGE_APPLY_IMPULSE});
    map->update();

    const std::vector<zr_Vector2> pushes = impulses(bounced);
    // Three passes give three equal pushes, since the impulses leave the velocity read at the
    // start of the step as it was.
    ASSERT_EQ(pushes.size(), 3u);
    for (const zr_Vector2& p : pushes) {
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(-600.0 / 65));
    }
    const std::vector<zr_Vector2> brakes = impulses(braked);
    ASSERT_EQ(brakes.size(), 3u);
    for (const zr_Vector2& b : brakes) {
        EXPECT_FLOAT_EQ(b.x, -0.2f);
        EXPECT_FLOAT_EQ(b.y, 0.0f);
    }
    // The steering between the first and second pass saw -350; the later passes add on.
    EXPECT_DOUBLE_EQ(sped->velocity.x, -450.0);
    // The body's property still holds -300, so the second step ends at -450 too. Had the
    // creature's field carried over, it would have reached -600.
    map->update();
    EXPECT_DOUBLE_EQ(sped->velocity.x, -450.0) << "each step starts again from the body's velocity";
    EXPECT_EQ(t->kind, "trampoline");
    EXPECT_EQ(slime->kind, "greenslime");
    EXPECT_EQ(fast->kind, "accelerator");
}

TEST_F(TrampolineAreaTest, AcceleratorAddsItsSpeedInTheDirectionOfMotionOnly) {
    Accelerator fast(0, 0, 200, 100, 50);
    // The speed takes the sign of the horizontal velocity, so a creature at rest has no direction
    // and stays at 0. The vertical 7.0 must pass through unchanged.
    for (const auto& [before, after] : {std::pair{0.0, 0.0}, std::pair{-300.0, -350.0}, std::pair{300.0, 350.0}}) {
        Quenvik* q = creature("quenvik", 40, 90);
        q->velocity = Vector2d(before, 7.0);
        fast.onCollision(q);
        EXPECT_DOUBLE_EQ(q->velocity.x, after);
        EXPECT_DOUBLE_EQ(q->velocity.y, 7.0);
    }
}

TEST_F(TrampolineAreaTest, AreaBoxIs64NarrowerThanItsWidthAndItsSkeletonStandsByTheEntityWidth) {
    struct Case {
        const char* element;
        std::int32_t width;
        std::int32_t height;
        const char* kind;
        const char* skin;
        std::array<double, 4> box;
        float entityWidth;
        zr_Vector3 skeleton;
    };
    // The entity's width is the given width less 64, and the skeleton stands at half of it: 200
    // gives 136 and 100 + 68 = 168. A given 32 gives -32, which puts the skeleton left of x at 100
    // - 16 = 84, yet the box is still 32 wide. A given 64 leaves a box of no width.
    const Case cases[] = {
        {"Accelerator", 200, 40, "accelerator", "area03", {100, 200, 136, 40}, 136, {168, 240, 50}},
        {"GreenSlime", 32, 50, "greenslime", "area01", {100, 200, 32, 50}, -32, {84, 250, 50}},
        {"NoJump", 64, 10, "nojump", "area02", {100, 200, 0, 10}, 0, {100, 210, 50}},
    };
    for (const Case& c : cases) {
        load(std::string(R"(<?xml version="1.0"?><Map><Entities><)") + c.element + R"( x="100" y="200" width=")" +
             std::to_string(c.width) + R"(" height=")" + std::to_string(c.height) + R"(" speed="9"/></Entities></Map>)");
        ASSERT_EQ(map->entities.size(), 1u) << c.element;
        auto* area = dynamic_cast<SpineEntity*>(map->entities.front());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->kind, c.kind);
        EXPECT_FALSE(area->solid);
        EXPECT_EQ(box(*area), c.box) << c.element;
        EXPECT_EQ(area->width, c.entityWidth) << c.element;
        EXPECT_EQ(text(area->engineEntity, "spine"), "area001");
        EXPECT_EQ(text(area->engineEntity, "spine_skin"), c.skin);
        EXPECT_EQ(area->engineEntity->getProperty("position").getValue<zr_Vector3>(), c.skeleton) << c.element;
    }
    // Absent sizes are 32 and an absent speed 0.5.
    load(R"(<?xml version="1.0"?><Map><Entities><Accelerator x="5"/></Entities></Map>)");
    // With its size absent this is the narrow case again: the box is 32 by 32.
    auto* plain = dynamic_cast<Accelerator*>(map->entities.front());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->speed, 0.5);
    EXPECT_EQ(box(*plain), (std::array<double, 4>{5, 0, 32, 32}));
}

// A given width of 200 leaves a box from 0 to 136. The second shape starts at 138, so it misses
// the box although it lies mostly within the given width.
TEST_F(TrampolineAreaTest, CreatureInTheRightmost64UnitsOfAnAreaIsUntouched) {
    GreenSlime slime(0, 0, 200, 100);
    Quenvik* inside = creature("quenvik", 100, 100); // shape 68 to 132
    Quenvik* beyond = creature("quenvik", 170, 100); // shape 138 to 202
    EXPECT_TRUE(slime.collidesWith(*inside));
    EXPECT_FALSE(slime.collidesWith(*beyond));
}

TEST_F(TrampolineAreaTest, NoJumpHoldsAnAutoJumperOnlyWhileItTouchesTheArea) {
    zr_test::ManualEngineClock clock;
    bystander();
    add(new NoJump(0, 0, 264, 200));
    // Its shape spans 68 to 132, inside the area's box of 0 to 200, and it counts as grounded, so
    // the area is what keeps it from jumping.
    Quenvik* pogo = creature("pogo", 100, 190);
    pogo->engineEntity->getProperty("grounded").setValue(true);
    zr_test::HeardMessages heard;
    heard.listenOn(pogo->engineEntity, {ZR_MESSAGE_APPLY_IMPULSE});
    for (int step = 0; step < 5; ++step) {
        clock.advanceMs(200);
        map->update();
        EXPECT_FALSE(pogo->noJump) << "cleared after the input pass";
    }
    EXPECT_TRUE(impulses(heard).empty());

    // The step after the move still finds the shape where it stood in its first pass.
    pogo->engineEntity->getProperty("position").setValue(zr_Vector3{600.0f, 190.0f, 40.0f});
    for (int step = 0; step < 2; ++step) {
        clock.advanceMs(200);
        map->update();
    }
    // Of the two steps the first is still held and the second jumps. Negative y points up, as with
    // the trampoline's push.
    ASSERT_EQ(impulses(heard).size(), 1u);
    EXPECT_LT(impulses(heard).front().y, 0.0f);
}

TEST_F(TrampolineAreaTest, TriggersRemoveTrampolinesAndAreas) {
    bystander();
    std::vector<Entity*> objects = {add(new Trampoline(0, 0, 1)), add(new Accelerator(0, 0, 100, 100, 1)),
                                    add(new GreenSlime(0, 0, 100, 100)), add(new NoJump(0, 0, 100, 100))};
    for (Entity* object : objects) {
        // The trigger just sets the flag; the object leaves map->entities in the next update.
        object->trigger(0);
        EXPECT_TRUE(object->removeFlag);
    }
    map->update();
    EXPECT_TRUE(map->entities.empty());
}

TEST_F(TrampolineAreaTest, LoaderBuildsTheTrampolineWithACameraAreaAboveIt) {
    load(R"(<?xml version="1.0"?><Map><Entities><Trampoline x="300" y="400" speed="4.5"/><Trampoline/>
        </Entities></Map>)");
    // The second element has no attributes and shows the default speed of 2.0. Each trampoline
    // also adds one constraint to the map, apart from the entities.
    ASSERT_EQ(map->entities.size(), 2u);
    auto* t = dynamic_cast<Trampoline*>(map->entities.front());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->speed, 4.5);
    EXPECT_EQ(dynamic_cast<Trampoline*>(map->entities.back())->speed, 2.0);
    ASSERT_EQ(map->constraints.size(), 2u);
    auto* area = dynamic_cast<AreaConstraint*>(map->constraints.front());
    ASSERT_NE(area, nullptr);
    // The constraint's position is the trampoline's x and 100 above its y: 400 - 100 = 300. Its
    // box reaches 100 to either side of x, from 200 to 400, and covers the 50 units from 350 down
    // to the trampoline's top edge at 400.
    EXPECT_FLOAT_EQ(area->x, 300.0f);
    EXPECT_FLOAT_EQ(area->y, 300.0f);
    EXPECT_EQ(box(*area), (std::array<double, 4>{200, 350, 200, 50}));
}

} // namespace
