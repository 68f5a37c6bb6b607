/*
 * Checks the debug drawing by counting and measuring the lines that reach the render fixture's
 * sink. Each test sets up a physics module from its settings, puts shapes straight into a Box2D
 * world without any entity, and calls drawDebug(). The worlds are never stepped, so the shapes are
 * expected exactly where they were made.
 */
#include "zr_collision/src/zr_b2_debug_draw.h"

#include "zr_collision/src/zr_collision.h"

#include "render_fixture.h"

#include <gtest/gtest.h>

namespace {

class B2DebugDrawTest : public zr_test::RenderFixture {
protected:
    // Runs before the base destructor, so the module is gone before RenderFixture takes down its
    // own parts.
    ~B2DebugDrawTest() override {
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
    }
    void startPhysics(const std::string& settings) {
        start({{"zr_collision", settings}});
        zr_Collision::instance = new zr_Collision;
    }
    // A static 1 x 1 m box at the origin of world 0.
    void addMetreBox() {
        b2BodyDef bodyDef;
        b2Body* body = zr_Collision::instance->getWorld(0)->CreateBody(&bodyDef);
        b2PolygonShape box;
        // SetAsBox takes half extents, so 0.5 gives sides of 1 m.
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 0.0f);
    }
};

TEST_F(B2DebugDrawTest, MetreBoxIsASquareOfPixelsPerMetre) {
    startPhysics("<debug_draw>1</debug_draw>");
    addMetreBox();
    zr_Collision::instance->drawDebug();
    ASSERT_EQ(sink->lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& line = sink->lines[i];
        // Half a metre at 200 units a metre is 100, so each corner has both coordinates at plus or
        // minus 100.
        EXPECT_FLOAT_EQ(std::abs(line.from.x), 100.0f);
        EXPECT_FLOAT_EQ(std::abs(line.from.y), 100.0f);
        // Closed: each line starts where the last one ended.
        EXPECT_EQ(line.from, sink->lines[(i + 3) % 4].to);
    }
    EXPECT_EQ(sink->transforms.size(), 0u);
}

TEST_F(B2DebugDrawTest, NothingWhenOffOrTheWorldIsMissing) {
    // The second case has drawing on but asks for world 7, while the box is in world 0.
    for (const char* settings : {"<debug_draw>0</debug_draw>", "<debug_draw>1</debug_draw><debug_draw_world>7</debug_draw_world>"}) {
        startPhysics(settings);
        addMetreBox();
        zr_Collision::instance->drawDebug();
        EXPECT_TRUE(sink->lines.empty()) << settings;
        // Module and render core are both taken down inside the loop, so that the next round
        // starts afresh with its own settings.
        delete zr_Collision::instance;
        zr_Collision::instance = nullptr;
        stop();
    }
}

// Chains arrive as segments, each drawn on its own; circles are not drawn.
TEST_F(B2DebugDrawTest, ChainSegmentsDrawnCirclesNot) {
    startPhysics("<debug_draw>1</debug_draw>");
    b2BodyDef bodyDef;
    b2Body* body = zr_Collision::instance->getWorld(0)->CreateBody(&bodyDef);
    const b2Vec2 loop[] = {{0, 0}, {1, 0}, {1, 1}};
    b2ChainShape chain;
    // CreateLoop joins the last point to the first, so three points give three segments; the
    // circle adds no line to them.
    chain.CreateLoop(loop, 3);
    body->CreateFixture(&chain, 0.0f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    body->CreateFixture(&circle, 0.0f);
    zr_Collision::instance->drawDebug();
    ASSERT_EQ(sink->lines.size(), 3u);
    EXPECT_EQ(sink->lines[0].from, (zr_Vector2{0, 0}));
    EXPECT_EQ(sink->lines[0].to, (zr_Vector2{200, 0}));
}

} // namespace
