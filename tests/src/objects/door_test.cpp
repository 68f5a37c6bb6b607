/*
 * Drives doors through building, loading, triggering and physics, and checks the animation and
 * collision mask they ask for. A trigger flips the open flag and marks the door pending; the next
 * step() sends the animation and mask messages and clears the mark. The tests therefore call
 * step() after a trigger before they read the messages, and run the engine with steps() before
 * they read the physics fixture or the position of a moving box.
 */
#include "objects/door.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level_fixture.h"
#include "map/map.h"
#include "scene_fixture.h"
#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/zr_collision_creator.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_messages.h"

namespace {

class DoorTest : public zr_test::LevelFixture {
protected:
    // A door's body is an entity of type "zr_collision", so the creator for that type is
    // registered before a test builds or loads a door.
    DoorTest() { factory().registerCreator(new zr_CollisionCreator); }

    // The doors of a map with these "Door" elements, in order.
    std::vector<Door*> loadDoors(const std::string& elements) {
        load("<?xml version=\"1.0\"?><Map><Entities>" + elements + "</Entities></Map>");
        std::vector<Door*> doors;
        // Entities keep the order of the elements. An entity that is not a Door would leave a null
        // entry, so pass Door elements alone.
        for (Entity* e : map->entities) {
            doors.push_back(dynamic_cast<Door*>(e));
        }
        return doors;
    }
    // The collision mask of the door body's fixture.
    static std::uint16_t fixtureMask(const Door& door) {
        b2Body* b = body(door.body);
        // 0x1234 marks a body or fixture that does not exist. It differs from both masks the tests
        // expect, 0 and 0xffff, so an absent fixture fails the comparison instead of looking like
        // an open door.
        return b && b->GetFixtureList() ? b->GetFixtureList()->GetFilterData().maskBits : 0x1234;
    }
    // What the door asked of its skeleton and its body, as "animation" and "mask=<value>".
    struct Watch {
        // Listening starts here and earlier messages are not recorded, so create a Watch just
        // before the step under test.
        explicit Watch(Door& door) {
            heard.listenOn(door.engineEntity, {ZR_MESSAGE_PLAY_ANIMATION});
            heard.listenOn(door.body, {ZR_MESSAGE_SET_COLLISION_MASK});
        }
        std::vector<std::string> asked() const {
            std::vector<std::string> lines;
            // Messages to both entities land in one list, so the expected lines also fix the
            // order: animation first, then mask.
            for (const zr_Message& m : heard.messages) {
                if (m.id == ZR_MESSAGE_PLAY_ANIMATION) {
                    lines.push_back(m.findArgument("name")->value.getValue<std::string>() +
                                    (m.findArgument("loop")->value.getValue<bool>() ? " loop" : ""));
                } else {
                    lines.push_back("mask=" + std::to_string(m.findArgument("data")->value.getValue<std::uint32_t>()));
                }
            }
            return lines;
        }
        zr_test::HeardMessages heard;
    };
};

TEST_F(DoorTest, BuiltClosedWithAKinematicBodyOfItsOwn) {
    Door door(100, 200);
    EXPECT_EQ(door.kind, "door");
    EXPECT_TRUE(door.solid);
    EXPECT_FALSE(door.open);
    EXPECT_TRUE(door.pending);
    EXPECT_EQ(door.width, 79.0f);
    EXPECT_EQ(door.height, 213.0f);
    EXPECT_EQ(door.engineEntity->getProperty("spine").getValue<std::string>(), "door001");
    // The foot is the middle of the bottom edge: 100 + 79 / 2 = 139.5 and 200 + 213 = 413.
    EXPECT_EQ(door.engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{139.5f, 413.0f, 50.0f}));

    ASSERT_NE(door.body, nullptr);
    EXPECT_EQ(door.body->getType(), "zr_collision");
    EXPECT_EQ(door.body->getParent(), root());
    EXPECT_EQ(door.body->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{100.0f, 200.0f, 60.0f}));
    // The vertices are relative to the body's position, so this door blocks x 110 to 160 and y 210
    // to 390, less than its 79 by 213 box.
    EXPECT_EQ(door.body->getProperty("vertices").getValue<zr_Vector2List>(),
              (zr_Vector2List{{10, 10}, {10, 190}, {60, 190}, {60, 10}}));
    EXPECT_EQ(door.body->getProperty("b2body_type").getValue<std::int32_t>(), 1);
    EXPECT_EQ(door.body->getProperty("collision_category").getValue<std::uint32_t>(), 0x1000u);
    EXPECT_EQ(door.body->getProperty("collision_mask").getValue<std::uint32_t>(), 0xffffu);
}

TEST_F(DoorTest, LoadedStateShowsAtTheFirstStepAndEachTriggerFlipsIt) {
    std::vector<Door*> doors = loadDoors(R"(<Door x="0" y="0" is_open="1"/><Door x="500" y="0"/>)");
    ASSERT_EQ(doors.size(), 2u);
    Door& opened = *doors[0];
    Door& closed = *doors[1];
    // A door loaded closed has nothing pending, unlike one built directly, which starts closed but
    // pending.
    EXPECT_TRUE(opened.open && opened.pending);
    EXPECT_FALSE(closed.open || closed.pending);
    steps(1);
    Watch openWatch(opened);
    Watch closedWatch(closed);

    opened.step();
    closed.step();
    steps(1);
    EXPECT_EQ(openWatch.asked(), (std::vector<std::string>{"open loop", "mask=0"}));
    EXPECT_EQ(fixtureMask(opened), 0u);
    // A door loaded closed keeps the mask it was built with until a trigger.
    EXPECT_TRUE(closedWatch.asked().empty());
    EXPECT_EQ(fixtureMask(closed), 0xffffu);

    // The trigger's argument does not choose the state: 0 opens this door and 5 closes it, because
    // each call flips it.
    closed.trigger(0);
    closed.step();
    closed.trigger(5);
    closed.step();
    steps(1);
    // 16777215 is 0xffffff. A Box2D fixture keeps 16 mask bits, which is why the fixture reads
    // 0xffff below.
    EXPECT_EQ(closedWatch.asked(), (std::vector<std::string>{"open loop", "mask=0", "close loop", "mask=16777215"}));
    EXPECT_FALSE(closed.open);
    EXPECT_EQ(fixtureMask(closed), 0xffffu);
}

TEST_F(DoorTest, TwoTriggersBeforeAStepReplayTheFormerState) {
    std::vector<Door*> doors = loadDoors(R"(<Door x="0" y="0"/><Door x="500" y="0" is_open="1"/>)");
    // This step uses up the pending state of the door loaded open, so the watches below hear the
    // effect of the triggers alone.
    for (Door* door : doors) {
        door->step();
    }
    for (Door* door : doors) {
        const bool wasOpen = door->open;
        Watch watch(*door);
        // The second trigger restores the flag but does not cancel the pending mark, so step()
        // sends the unchanged state again, as one pair of messages and not two.
        door->trigger(1);
        door->trigger(-1);
        EXPECT_EQ(door->open, wasOpen);
        door->step();
        EXPECT_EQ(watch.asked(), (std::vector<std::string>{wasOpen ? "open loop" : "close loop",
                                                           wasOpen ? "mask=0" : "mask=16777215"}));
        EXPECT_FALSE(door->pending);
    }
}

TEST_F(DoorTest, OnlyTheClosedBodyStopsWhatMovesIntoIt) {
    for (const bool open : {false, true}) {
        // Removes the door of the previous round, so that a single door stands in the way.
        map->deleteObjects();
        Door* door = new Door(400, 0);
        map->entities.push_back(door);
        if (open) {
            door->trigger(1);
        }
        door->step();
        // A gravity-free box heading right through the door's middle.
        zr_Entity* mover = addBody(new zr_CollisionPolygonComponent, 300, 100, {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}},
                                   [](zr_Entity& e) {
                                       e.setProperty("b2body_type", zr_PropertyValue(std::int32_t{2}));
                                       e.setProperty("b2body_gravity_scale", zr_PropertyValue(0.0));
                                   });
        steps(1);
        body(mover)->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
        // Touching the door's area is no concern of the door itself.
        door->onCollision(nullptr);
        EXPECT_EQ(door->open, open);
        EXPECT_FALSE(door->pending);
        EXPECT_FALSE(door->removeFlag);
        steps(60);
        // The door's body covers x 410 to 460. The mover starts at 300 and reaches 20 to each
        // side, so the closed door holds its centre near 390; past 520 it has left the open door
        // behind.
        const float x = position(mover).x;
        if (open) {
            EXPECT_GT(x, 520.0f);
        } else {
            EXPECT_LT(x, 420.0f);
        }
        EXPECT_EQ(door->x, 400.0f);
        // The mover is not in map->entities, so it is removed by its own message, with a step
        // before the next round begins.
        mover->sendMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
        steps(1);
    }
}

} // namespace
