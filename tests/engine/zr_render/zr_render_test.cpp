/*
 * Checks the renderer's batching and geometry without a window, by reading what it hands to a
 * recording sink. Images or raw vertices go into a batch; a flush, asked for or forced by a full
 * batch or another page, turns the batch into runs that the sink stores with the transform open at
 * that time. Debug crosses and vertex lines skip the batch and reach the sink at once. The tests
 * share the renderer and camera singletons, which the fixture makes anew for each test.
 */
#include "render_fixture.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_gfx_component.h"
#include "zr_message/src/zr_messenger.h"

#include "vexl/sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zr_test::RecordingSink;
using zr_test::TestPage;

constexpr vexl::Rgba white{255, 255, 255, 255};
constexpr vexl::Rgba red{255, 0, 0, 255};

class RenderTest : public zr_test::RenderFixture {
protected:
    // Runs after the members below are built, so the page exists before the renderer does. The
    // page's file can already go into the temporary folder, because the base class owns that
    // folder and is constructed first.
    RenderTest() { start(); }

    // Announces count vertices of the image and appends them.
    void append(const zr_GfxResource* image, unsigned count, vexl::Rgba colour = white,
                zr_Vector2 tilingStart = {0, 0}, zr_Vector2 tilingEnd = {1, 1}) {
        // A failed assertion here only leaves this helper; the calling test carries on.
        ASSERT_TRUE(render().addGeometry(image, count));
        for (unsigned i = 0; i < count; ++i) {
            // The running number in x lets a test check that vertices come out in the order they
            // went in.
            render().addVertex({float(nextX++), 0}, {0, 0}, tilingStart, tilingEnd, colour);
        }
    }

    int nextX = 0; // numbers the appended vertices

    TestPage page{"page.bmp", 256, 128};
    // Cut from the page above, so it must stay declared after it.
    zr_GfxResource* image = page.cut(0, 0, 40, 20);
};

TEST_F(RenderTest, TheBatchFlushesOnlyWhenTheNextGeometryWouldPassItsCapacity) {
    struct Case {
        unsigned batched;
        unsigned announced;
        bool flushes;
    };
    // The limit is on the sum: 8089 + 6 = 8095 still fits, 8090 + 6 = 8096 does not. A batch of
    // 8095 fits when nothing is waiting, but three waiting vertices force a flush first.
    for (const Case c : {Case{8089, 6, false}, Case{8090, 6, true}, Case{0, 8095, false}, Case{3, 8095, true}}) {
        SCOPED_TRACE(testing::Message() << c.batched << " + " << c.announced);
        if (c.batched > 0) {
            append(image, c.batched);
        }
        // Forgets earlier runs, so that a run seen below can only come from announcing the new
        // geometry.
        sink->runs.clear();
        append(image, c.announced);
        EXPECT_EQ(sink->runs.size(), c.flushes ? 1u : 0u);
        // After a forced flush only the new vertices are waiting; otherwise they join the old
        // ones.
        EXPECT_EQ(render().getBatchLength(), c.flushes ? c.announced : c.batched + c.announced);
        render().flush(1, 1);
    }
}

TEST_F(RenderTest, GeometryLargerThanABatchIsRefusedAndChangesNothing) {
    append(image, 6);
    // The refusal must come before any flush or change of page, so the six waiting vertices and
    // their texture stay as they were.
    EXPECT_FALSE(render().addGeometry(image, zr_Render::batchCapacity + 1));
    EXPECT_EQ(render().getBatchLength(), 6u);
    EXPECT_EQ(render().getCurrentTexture(), &page.texture);
    EXPECT_TRUE(sink->runs.empty());

    // Vertices appended past the batch's room are dropped, not written past it.
    render().flush(1, 1);
    // Adds vertices without announcing them, which skips the check in addGeometry. Of the
    // batchCapacity + 10 offered, the last nine are dropped, as the batch has room for one more
    // than its capacity.
    for (unsigned i = 0; i < zr_Render::batchCapacity + 10; ++i) {
        render().addVertex({0, 0}, {0, 0}, {0, 0}, {1, 1}, white);
    }
    EXPECT_EQ(render().getBatchLength(), zr_Render::batchCapacity + 1);
}

// Five appends on one page give four runs. The vertices are numbered 0 to 17 and split as 0-2,
// 3-8, 9-14 and 15-17; the third run joins two appends whose tiling differs by only 1e-6.
TEST_F(RenderTest, RunsSplitWhereTilingOrColourChanges) {
    const zr_Vector2 tileStart{0.25f, 0.0f};
    const zr_Vector2 tileEnd{0.5f, 0.5f};
    append(image, 3, red);
    append(image, 6, white);
    append(image, 3, white, tileStart, tileEnd);
    // Equal up to float noise: the same run.
    append(image, 3, white, {0.25f + 1e-6f, 0.0f}, tileEnd);
    append(image, 3, {255, 255, 255, 128});
    render().flush(1, 1);

    struct Expected {
        std::size_t vertices;
        vexl::Rgba colour;
        zr_Vector2 start;
        zr_Vector2 end;
    };
    const std::vector<Expected> expected = {
        {3, red, {0, 0}, {1, 1}},
        {6, white, {0, 0}, {1, 1}},
        {6, white, {0.25f + 1e-6f, 0.0f}, tileEnd}, // the run's last vertex sets its uniforms
        {3, {255, 255, 255, 128}, {0, 0}, {1, 1}},
    };
    // Stops the test on a wrong count, since the loop indexes both lists by the same number.
    ASSERT_EQ(sink->runs.size(), expected.size());
    // Counts on across the runs, so a vertex lost, repeated or moved between two runs shows up as
    // well.
    float nextVertex = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const RecordingSink::Run& run = sink->runs[i];
        EXPECT_EQ(run.page, &page.texture);
        EXPECT_EQ(run.vertices.size(), expected[i].vertices);
        EXPECT_EQ(run.colour, expected[i].colour);
        EXPECT_EQ(run.tilingStart, expected[i].start);
        EXPECT_EQ(run.tilingEnd, expected[i].end);
        for (const vexl::Vertex& vertex : run.vertices) {
            EXPECT_EQ(vertex.x, nextVertex++) << "runs keep the batch order";
        }
    }
    EXPECT_EQ(render().getBatchLength(), 0u);
    EXPECT_EQ(render().getCurrentTexture(), nullptr);
    EXPECT_TRUE(sink->transforms.empty()) << "every flush pops what it pushed";
}

// The first image is flushed by the second one's page, before any parallax is known, so it gets
// the plain camera position. The second waits for the explicit flush and takes its factors: 100 x
// 0.5 = 50 and 40 x 0.3 = 12.
TEST_F(RenderTest, AnotherPageFlushesWithParallaxOneEvenInsideABand) {
    TestPage other("other.bmp", 64, 64);
    zr_GfxResource* otherImage = other.cut(0, 0, 8, 8);
    camera().setPosition(100.0f, 40.0f);
    camera().setZoom(2.0f, 2.0f);

    render().drawImage(image, 0, 0, 0, 1, 1, 0.5f, 0.5f);
    render().drawImage(otherImage, 0, 0, 0, 1, 1, 0.5f, 0.5f);
    ASSERT_EQ(sink->runs.size(), 1u);
    EXPECT_EQ(sink->runs[0].page, &page.texture);
    EXPECT_EQ(sink->runs[0].translation, (zr_Vector2{100.0f, 40.0f}));
    EXPECT_EQ(sink->runs[0].zoom, (zr_Vector2{2.0f, 2.0f}));

    render().flush(0.5f, 0.3f);
    ASSERT_EQ(sink->runs.size(), 2u);
    EXPECT_EQ(sink->runs[1].page, &other.texture);
    EXPECT_FLOAT_EQ(sink->runs[1].translation.x, 50.0f);
    EXPECT_FLOAT_EQ(sink->runs[1].translation.y, 12.0f);
}

TEST_F(RenderTest, AnImageCoversItsRectangleAroundThePivot) {
    struct Case {
        zr_Vector2 at, scale, pivot;
        float left, right, top, bottom;
    };
    // The image is 40 x 20, and the pivot is the fraction of the scaled size that lies left of and
    // above the position. In the first case left is 100 - 0.5 x 40 = 80 and top is 50 - 0.5 x 20 =
    // 40; in the last, pivot 1 puts the whole image up and left, from 10 - 40 = -30.
    const Case cases[] = {
        {{100, 50}, {1, 1}, {0.5f, 0.5f}, 80, 120, 40, 60},
        {{0, 0}, {2, 0.5f}, {0, 0}, 0, 80, 0, 10},
        {{10, 10}, {1, 1}, {1, 1}, -30, 10, -10, 10},
    };
    for (const Case& c : cases) {
        sink->runs.clear();
        render().drawImage(image, c.at.x, c.at.y, 0, c.scale.x, c.scale.y, c.pivot.x, c.pivot.y);
        render().flush(1, 1);
        ASSERT_EQ(sink->runs.size(), 1u);
        const std::vector<vexl::Vertex>& v = sink->runs[0].vertices;
        const std::array<float, 8>& uv = image->uv; // TL, BL, BR, TR
        // Two triangles, top left, bottom left, top right and then bottom left, top right, bottom
        // right. The image stores bottom right before top right, hence uv[6] and uv[7] ahead of
        // uv[4] and uv[5].
        const std::vector<vexl::Vertex> expected = {
            {c.left, c.top, uv[0], uv[1]},     {c.left, c.bottom, uv[2], uv[3]}, {c.right, c.top, uv[6], uv[7]},
            {c.left, c.bottom, uv[2], uv[3]},  {c.right, c.top, uv[6], uv[7]},   {c.right, c.bottom, uv[4], uv[5]},
        };
        ASSERT_EQ(v.size(), expected.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "case at " << c.at.x << ", vertex " << i);
            EXPECT_FLOAT_EQ(v[i].x, expected[i].x);
            EXPECT_FLOAT_EQ(v[i].y, expected[i].y);
            EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
            EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
        }
        EXPECT_EQ(sink->runs[0].colour, white);
        EXPECT_EQ(sink->runs[0].tilingStart, (zr_Vector2{0, 0}));
        EXPECT_EQ(sink->runs[0].tilingEnd, (zr_Vector2{1, 1}));
    }
}

TEST_F(RenderTest, AnImageWhosePageIsLoadingIsSkippedAndTheBatchKept) {
    TestPage loading("loading.bmp", 64, 64);
    zr_GfxResource* waiting = loading.cut(0, 0, 8, 8);
    // A page without its sprite counts as still loading.
    loading.texture.sprite.reset();
    zr_GfxResource orphan;

    render().drawImage(image, 0, 0, 0, 1, 1, 0, 0);
    // A page without a sprite, an image never given a page, and no image at all. None may flush or
    // replace the current page, so the six vertices of the first image stay waiting.
    for (const zr_GfxResource* skipped : {waiting, &orphan, static_cast<zr_GfxResource*>(nullptr)}) {
        render().drawImage(skipped, 0, 0, 0, 1, 1, 0, 0);
        EXPECT_EQ(render().getBatchLength(), 6u);
        EXPECT_EQ(render().getCurrentTexture(), &page.texture);
    }
    EXPECT_TRUE(sink->runs.empty());
    EXPECT_TRUE(sink->lines.empty()) << "no crosses without debug_draw";
}

TEST_F(RenderTest, FlushingAnEmptyBatchDrawsNothing) {
    render().flush(1, 1);
    render().flush(0.5f, 0.3f);
    EXPECT_TRUE(sink->runs.empty());
    // The sink lists only open transforms, so this also catches a push left without its pop.
    EXPECT_TRUE(sink->transforms.empty());
}

TEST_F(RenderTest, ScreenToWorldScalesTheOffsetFromTheCentreAndIgnoresTheCamera) {
    camera().setPosition(500.0f, -300.0f); // menus rely on it being left out
    struct Case {
        float zoom;
        zr_Vector2 screen;
        zr_Vector2 world;
    };
    // The result is the offset from the centre (640, 360) times the zoom: x 740 at zoom 2 gives
    // (740 - 640) x 2 = 200, and the corner (0, 0) gives (-1280, -720).
    for (const Case c : {Case{2, {640, 360}, {0, 0}}, Case{0.5f, {640, 360}, {0, 0}}, Case{2, {740, 360}, {200, 0}},
                         Case{2, {0, 0}, {-1280, -720}}, Case{1, {1280, 720}, {640, 360}}}) {
        camera().setZoom(c.zoom, c.zoom);
        EXPECT_EQ(render().screenToWorld(c.screen.x, c.screen.y), c.world)
            << "zoom " << c.zoom << " at " << c.screen.x << ", " << c.screen.y;
    }
    // With 1280 taken for x and 720 for y the centre stays at (640, 360), so that point still maps
    // to the origin.
    sink->screen = {720, 1280}; // portrait: the larger side is still taken for x
    camera().setZoom(1, 1);
    EXPECT_EQ(render().screenToWorld(640, 360), (zr_Vector2{0, 0}));
}

TEST_F(RenderTest, DebugDrawMarksEveryImagePositionWithARedCrossUnderTheCamera) {
    // The fixture has already started without settings. The modules are made again so that the new
    // ones start with the debug_draw file in place; start also points sink at the new recorder.
    stop();
    start({{"zr_render", "<debug_draw>1</debug_draw>"}});
    camera().setPosition(7.0f, 9.0f);
    zr_GfxResource orphan;

    render().drawImage(&orphan, 100, 50, 3, 1, 1, 0.5f, 0.5f); // marked although not drawable
    // The cross is there without a flush. Its arms reach 20 units each way from (100, 50): x 80 to
    // 120, then y 30 to 70.
    ASSERT_EQ(sink->lines.size(), 2u);
    EXPECT_EQ(sink->lines[0].from, (zr_Vector2{80, 50}));
    EXPECT_EQ(sink->lines[0].to, (zr_Vector2{120, 50}));
    EXPECT_EQ(sink->lines[1].from, (zr_Vector2{100, 30}));
    EXPECT_EQ(sink->lines[1].to, (zr_Vector2{100, 70}));
    for (const RecordingSink::Line& line : sink->lines) {
        EXPECT_EQ(line.colour, red);
        EXPECT_EQ(line.translation, (zr_Vector2{7, 9}));
    }
    EXPECT_TRUE(sink->transforms.empty());
}

TEST_F(RenderTest, AVertexLineJoinsTheFirstTwoPointsOfTheOutlineAtOnce) {
    // Draws nothing itself; drawVertexLine gets the points through the component's entity.
    struct Outline : zr_GfxComponent {
        void draw(zr_Render*) override {}
        void update() override {}
        void registerComponent() override {}
        void unregisterComponent() override {}
    };
    zr_test::ScopedTraits traits;
    // Made before the entity and deleted after the inner block, so the messenger exists for the
    // entity's whole life.
    zr_Messenger::instance = new zr_Messenger;
    {
        zr_Entity entity("zr_node");
        Outline outline;
        outline.entity = &entity;
        render().drawVertexLine(&outline); // no "vertices"
        // One point is not enough for a line, so this draws nothing, like the missing property
        // before it.
        entity.setProperty("vertices", zr_PropertyValue(zr_Vector2List{{1, 2}}));
        render().drawVertexLine(&outline);
        EXPECT_TRUE(sink->lines.empty());

        entity.setProperty("vertices", zr_PropertyValue(zr_Vector2List{{1, 2}, {3, 4}, {5, 6}}));
        render().drawVertexLine(&outline);
        ASSERT_EQ(sink->lines.size(), 1u);
        // Only (1, 2) to (3, 4) is drawn; the third point is ignored.
        EXPECT_EQ(sink->lines[0].from, (zr_Vector2{1, 2}));
        EXPECT_EQ(sink->lines[0].to, (zr_Vector2{3, 4}));
        EXPECT_EQ(render().getBatchLength(), 0u);
    }
    delete zr_Messenger::instance;
    zr_Messenger::instance = nullptr;
}

} // namespace
