/*
 * Puts the delay, position reset, velocity reset and copy-from-parent components on entities below
 * the fixture's root and reads the properties or Box2D bodies they leave behind. The delay and
 * copy components work on manager().update(), so their tests set a source, run updates and compare
 * after them. The two reset components act when their message is sent to the entity, with no
 * update in between. Properties carry the data in both directions, and an unset property counts as
 * a value of its own that must be passed on.
 */
#include "zr_components/zr_copy_property_from_parent_component.h"
#include "zr_components/zr_delay_component.h"
#include "zr_components/zr_position_reset_component.h"
#include "zr_components/zr_velocity_reset_component.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include "engine_fixture.h"

#include <box2d/box2d.h>

namespace {

class GenericComponentsTest : public zr_test::EngineFixture {
protected:
    zr_Entity* attached(zr_Entity* parent = nullptr) {
        auto* entity = new zr_Entity("e");
        (parent ? parent : root())->addChild(entity);
        return entity;
    }
};

// Update number k writes k into source, and target must show k - N. With N = 2 the first two
// updates leave target untouched, the third delivers 1 and the fourth 2. With N = 0 the value
// arrives within the same update.
TEST_F(GenericComponentsTest, DelayReplaysTheSourceNUpdatesLater) {
    const struct {
        std::uint32_t steps;
        // The source runs from 1 to 4, so a negative number cannot be mistaken for a delivered
        // value.
        std::vector<std::int32_t> targetAfterEachUpdate; // -1: untouched
    } cases[] = {
        {2, {-1, -1, 1, 2}},
        {0, {1, 2, 3, 4}},
        {1, {-1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        zr_Entity* entity = attached();
        entity->addComponent(new zr_DelayComponent("source", "target", c.steps));
        EXPECT_EQ(entity->getComponents().begin()->second->getType(), "zr_DelayComponent");
        for (std::int32_t step = 0; step < 4; ++step) {
            entity->getProperty("source").setValue(step + 1);
            manager().update();
            const zr_PropertyValue& target = entity->getProperty("target");
            if (c.targetAfterEachUpdate[step] < 0) {
                EXPECT_FALSE(target.set) << "N=" << c.steps << " update " << step;
            } else {
                ASSERT_TRUE(target.set) << "N=" << c.steps << " update " << step;
                EXPECT_EQ(target.getValue<std::int32_t>(), c.targetAfterEachUpdate[step]);
            }
        }
        // Deletion is asked for by message, and the update after it lets the manager carry it out
        // before the next case attaches its own entity.
        entity->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        manager().update();
    }
}

// An unset source takes a place in the queue like any other value. With one step of delay, the
// first update stores it, the second delivers it and so clears target, and the third delivers the
// string set in between.
TEST_F(GenericComponentsTest, DelayCarriesUnsetValuesAndFreesWhatItHolds) {
    zr_Entity* entity = attached();
    entity->setProperty("target", zr_PropertyValue("old"));
    entity->addComponent(new zr_DelayComponent("missing", "target", 1));
    manager().update();
    // Nothing is due yet, so target must still hold "old" although the source is unset.
    EXPECT_TRUE(entity->getProperty("target").set);
    entity->getProperty("missing").setValue("a long string kept in the delay queue");
    manager().update(); // the first, unset value arrives
    EXPECT_FALSE(entity->getProperty("target").set);
    manager().update();
    EXPECT_EQ(entity->getProperty("target").getValue<std::string>(), "a long string kept in the delay queue");
}

TEST_F(GenericComponentsTest, PositionReset) {
    zr_Entity* entity = attached();
    auto* component = new zr_PositionResetComponent;
    entity->addComponent(component);
    EXPECT_EQ(component->getType(), "zr_PositionResetComponent");
    // This pointer goes into the property's own storage. Checking through it later shows that a
    // reset writes over the value where it lies, so code that holds such a pointer keeps seeing
    // the current position.
    auto* position = &entity->getProperty("position").getValue<zr_Vector3>();
    EXPECT_EQ(*position, (zr_Vector3{0, 0, 0}));
    *position = {5, 6, 7};
    // The test has not written reset_position yet, so this reset lands on the component's default
    // of (100, 100, 50); the next one follows the property.
    entity->sendMessage(zr_Message(ZR_MESSAGE_RESET_POSITION, false));
    EXPECT_EQ(*position, (zr_Vector3{100, 100, 50})); // in place
    entity->getProperty("reset_position").getValue<zr_Vector3>() = {1, 2, 3};
    entity->sendMessage(zr_Message(ZR_MESSAGE_RESET_POSITION, false));
    EXPECT_EQ(entity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));

    root()->removeChild(entity); // unregistered: the message no longer reaches it
    *position = {9, 9, 9};
    entity->sendMessage(zr_Message(ZR_MESSAGE_RESET_POSITION, false));
    EXPECT_EQ(*position, (zr_Vector3{9, 9, 9}));
    // Once removed from the root the entity is no longer freed with the tree, so the test has to
    // delete it, after the last use of the position pointer.
    delete entity;
}

// With no body in b2body the reset value goes into the velocity property instead.
TEST_F(GenericComponentsTest, VelocityResetWithoutABodyWritesTheVelocity) {
    zr_Entity* entity = attached();
    entity->setProperty("reset_velocity", zr_PropertyValue(zr_Vector2{3, -4}));
    entity->addComponent(new zr_VelocityResetComponent);
    EXPECT_EQ(entity->getProperty("b2body").type, ZR_TYPE_VOID);
    entity->sendMessage(zr_Message(ZR_MESSAGE_RESET_VELOCITY, false));
    EXPECT_EQ(entity->getProperty("velocity").getValue<zr_Vector2>(), (zr_Vector2{3, -4}));
}

// Box2D ignores a linear velocity set on a static body, and it wakes a sleeping body for a
// velocity other than zero. So (1, 1) moves and wakes the dynamic body, (0, 0) leaves it asleep,
// and the static one keeps (0, 0) and stays asleep.
TEST_F(GenericComponentsTest, VelocityResetSetsTheBodyByBox2DRules) {
    b2World world(b2Vec2(0, 0));
    const struct {
        b2BodyType type;
        zr_Vector2 reset;
        b2Vec2 expectedVelocity;
        bool expectedAwake;
    } cases[] = {
        {b2_staticBody, {1, 1}, {0, 0}, false},
        {b2_dynamicBody, {1, 1}, {1, 1}, true},
        {b2_dynamicBody, {0, 0}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        b2BodyDef definition;
        definition.type = c.type;
        // The body starts asleep so that IsAwake() afterwards tells whether the reset woke it.
        definition.awake = false;
        b2Body* body = world.CreateBody(&definition);
        if (c.type == b2_dynamicBody) {
            b2PolygonShape box;
            box.SetAsBox(1, 1);
            body->CreateFixture(&box, 1.0f);
            // Sleep is set again once the fixture is on, so the case starts from a sleeping body
            // whatever adding the fixture did.
            body->SetAwake(false);
        }
        zr_Entity* entity = attached();
        entity->setProperty("b2body", zr_PropertyValue(static_cast<void*>(body)));
        entity->setProperty("reset_velocity", zr_PropertyValue(c.reset));
        entity->addComponent(new zr_VelocityResetComponent);
        entity->sendMessage(zr_Message(ZR_MESSAGE_RESET_VELOCITY, false));
        EXPECT_EQ(body->GetLinearVelocity(), c.expectedVelocity) << c.type;
        EXPECT_EQ(body->IsAwake(), c.expectedAwake) << c.type;
        // When there is a body the velocity goes to it alone, and the entity's own property stays
        // at zero.
        EXPECT_EQ(entity->getProperty("velocity").getValue<zr_Vector2>(), (zr_Vector2{0, 0}));
    }
}

// Two copies of one source run side by side on the child: the first lands in the child's own
// position, the second in anchor.
TEST_F(GenericComponentsTest, CopyFromParent) {
    zr_Entity* parent = attached();
    zr_Entity* child = attached(parent);
    child->addComponent(new zr_CopyPropertyFromParentComponent("position", ""));
    child->addComponent(new zr_CopyPropertyFromParentComponent("position", "anchor"));
    parent->setProperty("position", zr_PropertyValue(zr_Vector3{1, 2, 3}));
    manager().update();
    EXPECT_EQ(child->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));
    EXPECT_EQ(child->getProperty("anchor").getValue<zr_Vector3>(), (zr_Vector3{1, 2, 3}));

    // The unset state is copied too, so the child must lose the values it got from the update
    // before.
    parent->setProperty("position", zr_PropertyValue()); // present, unset
    manager().update();
    EXPECT_FALSE(child->getProperty("position").set);
    EXPECT_FALSE(child->getProperty("anchor").set);

    zr_Entity* topLevel = attached(); // its parent, the root, has no such property
    topLevel->setProperty("position", zr_PropertyValue(zr_Vector3{4, 5, 6}));
    topLevel->addComponent(new zr_CopyPropertyFromParentComponent("position", ""));
    // A property the parent lacks is different from one that is unset: the child keeps (4, 5, 6),
    // and the lookup must not create the property on the root.
    manager().update();
    EXPECT_EQ(topLevel->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{4, 5, 6}));
    EXPECT_FALSE(root()->hasProperty("position"));
}

} // namespace
