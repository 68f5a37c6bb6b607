/*
 * Draws a skeleton through a renderer whose sink records runs instead of painting, then compares
 * vertices, colours and pages with expected values. A component's draw fills the renderer's batch,
 * and flush hands it to the sink as runs, so the batch length is read before a flush and the runs
 * after it. Nothing is batched until both the skeleton and the size of its page are known.
 */
#include "spine_fixture.h"

#include "zr_message/src/zr_messages.h"
#include "zr_gfx/zr_gfx.h"
#include "zr_render/zr_render.h"

#include <zrspine/skeleton.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using zr_test::RecordingSink;

class SpineDrawTest : public zr_test::SpineFixture {
protected:
    SpineDrawTest() {
        auto recording = std::make_unique<RecordingSink>();
        // Taken before the move, which leaves the unique_ptr null. The renderer owns the sink from
        // then on, so this pointer is good only until the renderer is deleted.
        sink = recording.get();
        zr_Render::instance = new zr_Render(std::move(recording));
        startSpine();
    }
    ~SpineDrawTest() override {
        delete zr_Render::instance;
        zr_Render::instance = nullptr;
    }

    // The vertices of a run as "x,y u,v", to a thousandth.
    static std::vector<std::string> points(const RecordingSink::Run& run) {
        auto near = [](float value) {
            const double rounded = std::round(value * 1000.0) / 1000.0;
            // Turns negative zero into plain zero: -0.0001 rounds to -0.0, which would print as
            // "-0" and fail the text comparison.
            return rounded == 0.0 ? 0.0 : rounded;
        };
        std::vector<std::string> out;
        for (const vexl::Vertex& v : run.vertices) {
            char text[64];
            std::snprintf(text, sizeof text, "%g,%g %g,%g", near(v.x), near(v.y), near(v.u), near(v.v));
            out.emplace_back(text);
        }
        return out;
    }

    RecordingSink* sink = nullptr;
};

TEST_F(SpineDrawTest, SlotsAreDrawnInDrawOrderWithTheirColours) {
    zr_Entity* entity = addSkeleton();
    zr_SpineComponent* component = componentOf(entity);
    component->draw(zr_Render::instance); // no skeleton yet: nothing
    EXPECT_EQ(zr_Render::instance->getBatchLength(), 0u);

    loadSkeleton();
    component->draw(zr_Render::instance); // the page is still loading: nothing
    EXPECT_EQ(zr_Render::instance->getBatchLength(), 0u);

    zr_test::givePageASizeOnlySprite("gfx/critter.png");
    // 0.5 * 255 is 127.5, and the runs below expect an alpha of 127.
    component->getSkeleton()->color.a = 0.5f; // 127.5: truncated
    component->draw(zr_Render::instance);
    zr_Render::instance->flush(1.0f, 1.0f);

    // The root scales x by 2 and y by 0.5, and y points up in the skeleton.
    ASSERT_EQ(sink->runs.size(), 3u); // the bounding box draws nothing
    EXPECT_EQ(sink->runs[0].colour, (vexl::Rgba{255, 255, 255, 127}));
    // A region is two triangles, six vertices, with the middle edge repeated. Here u and v both
    // run from 0 to 0.5, the top left quarter of the page, and v is 0 at y -15, the upper edge on
    // screen.
    EXPECT_EQ(points(sink->runs[0]), (std::vector<std::string>{"-40,-5 0,0.5", "-40,-15 0,0", "40,-5 0.5,0.5",
                                                                "-40,-15 0,0", "40,-5 0.5,0.5", "40,-15 0.5,0"}));
    EXPECT_EQ(sink->runs[1].colour, (vexl::Rgba{255, 0, 255, 127})); // the tail slot's colour
    // The tail's triangles follow another vertex order, 0 1 2 and 2 3 0, so the shared corners
    // repeat differently from those of the two regions.
    EXPECT_EQ(points(sink->runs[1]),
              (std::vector<std::string>{"-60,-7.5 0,1", "-40,-7.5 0.25,1", "-40,-12.5 0.25,0.5", "-40,-12.5 0.25,0.5",
                                        "-60,-12.5 0,0.5", "-60,-7.5 0,1"}));
    EXPECT_EQ(sink->runs[2].colour, (vexl::Rgba{0, 255, 255, 127})); // the head attachment's colour
    EXPECT_EQ(points(sink->runs[2]), (std::vector<std::string>{"0,-15 0.5,0.5", "0,-25 0.5,0", "40,-15 0.75,0.5",
                                                                "0,-25 0.5,0", "40,-15 0.75,0.5", "40,-25 0.75,0"}));
    for (const RecordingSink::Run& run : sink->runs) {
        EXPECT_EQ(run.page, zr_Resource::instance->findTexture("gfx/critter.png"));
        EXPECT_EQ(run.tilingStart, (zr_Vector2{0, 0}));
        EXPECT_EQ(run.tilingEnd, (zr_Vector2{1, 1}));
    }
}

TEST_F(SpineDrawTest, AnEmptySlotDrawsNothing) {
    zr_Entity* entity = addSkeleton();
    loadSkeleton();
    // The page needs a size here, or the batch would stay empty for that reason and the test would
    // pass without emptying a slot.
    zr_test::givePageASizeOnlySprite("gfx/critter.png");
    for (const char* slot : {"body", "tail", "head"}) {
        // The message names a slot but no attachment, which clears the slot.
        entity->sendMessage(zr_Message(ZR_MESSAGE_SET_ATTACHMENT, false).addArgument("slot", zr_PropertyValue(slot)));
    }
    componentOf(entity)->draw(zr_Render::instance);
    EXPECT_EQ(zr_Render::instance->getBatchLength(), 0u);
}

TEST_F(SpineDrawTest, TheGfxManagerForwardsASkeletonToTheRenderer) {
    zr_Entity* entity = addSkeleton();
    loadSkeleton();
    zr_test::givePageASizeOnlySprite("gfx/critter.png");
    zr_SpineComponent* component = componentOf(entity);
    component->draw(zr_Render::instance);
    const unsigned own = zr_Render::instance->getBatchLength();
    // Guards the comparison below, which would also hold if both ways of drawing gave nothing.
    ASSERT_GT(own, 0u);
    zr_Render::instance->flush(1.0f, 1.0f);
    const std::vector<std::string> ownPoints = points(sink->runs.at(0));

    // The sink keeps runs across flushes; without this, at(0) would again return the run of the
    // direct draw and the comparison would prove nothing.
    sink->runs.clear();
    zr_GFXManager gfx;
    gfx.drawSpine(component);
    EXPECT_EQ(zr_Render::instance->getBatchLength(), own);
    zr_Render::instance->flush(1.0f, 1.0f);
    EXPECT_EQ(points(sink->runs.at(0)), ownPoints);
}

} // namespace
