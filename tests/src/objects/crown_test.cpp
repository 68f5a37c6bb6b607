/*
 * Checks a crown's size, the placement of its picture and its tint handling by sending it messages
 * by hand and reading back the properties of its engine entity. All checks share one crown and run
 * in order, ending with the loss of that entity.
 */
#include "objects/crown.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "level_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

using CrownTest = zr_test::LevelFixture;

TEST_F(CrownTest, A153By146CrownWhoseSkeletonGoesClearAtAnAnimationEndOnly) {
    Crown crown;
    EXPECT_EQ(crown.kind, "Crown");
    EXPECT_TRUE(crown.solid);
    EXPECT_EQ(crown.shape->getSize().x, 153);
    EXPECT_EQ(crown.shape->getSize().y, 146);
    EXPECT_EQ(crown.engineEntity->getProperty("spine").getValue<std::string>(), "crown001");
    crown.setPosition(10, 20);
    // The picture stands on the middle of the box's bottom edge: 10 + 153 / 2 = 86.5 and 20 + 146
    // = 166.
    EXPECT_EQ(crown.engineEntity->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{86.5f, 166.0f, 42.0f}));

    zr_PropertyValue& colour = crown.engineEntity->getProperty("colour");
    // The cleared tint is 0, so starting from full white makes a wrong or early clear visible.
    colour.setValue(std::uint32_t{0xFFFFFFFFu});
    for (const std::int32_t other : {ZR_MESSAGE_ANIMATION_COMPLETE, ZR_MESSAGE_PLAY_ANIMATION, 0}) {
        crown.onMessage(zr_Message(other, false));
        EXPECT_EQ(colour.getValue<std::uint32_t>(), 0xFFFFFFFFu) << other;
    }
    crown.step();
    EXPECT_EQ(colour.getValue<std::uint32_t>(), 0xFFFFFFFFu) << "the crown writes no tint";
    crown.onMessage(zr_Message(ZR_MESSAGE_ANIMATION_END, false));
    EXPECT_EQ(colour.getValue<std::uint32_t>(), 0u);

    // Deleted from outside, the skeleton is forgotten as by every skeleton-drawn object.
    crown.onMessage(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    EXPECT_EQ(crown.engineEntity, nullptr);
    // With engineEntity null, a late animation end must pass without reaching for the tint.
    crown.onMessage(zr_Message(ZR_MESSAGE_ANIMATION_END, false));
}

} // namespace
