/*
 * Tests how queued particle sprites are grouped for drawing and how a sprite becomes six vertices.
 * RunRecorder replaces the drawing step: flushSprites hands each run to drawRun, which stores it
 * instead of drawing. A run goes on while image and blend flag stay the same and it holds fewer
 * than 513 sprites; a sprite that is invisible or has no image does not enter a run. The quad test
 * calls the static quad function directly and needs no manager.
 */
#include "zr_particle/marmalade_image.h"
#include "zr_particle/marmalade_particle_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A manager that records each run it would draw.
class RunRecorder : public MarmaladeParticleManager {
public:
    RunRecorder() : MarmaladeParticleManager(10, 4) {}

    struct Run {
        MarmaladeImage* image;
        std::vector<SpriteRecord> sprites;
    };
    std::vector<Run> runs;

    // Fixes place, handle and a white colour, leaving open what decides grouping and visibility.
    void queue(MarmaladeImage* image, float alpha = 1.0f, float scaleX = 1.0f, float scaleY = 1.0f, bool blend = true)
    {
        queueSprite(image, 1, 2, 0, 0, 0, 0, scaleX, scaleY, 255, 255, 255, alpha, blend);
    }
    std::vector<std::size_t> runSizes() const
    {
        std::vector<std::size_t> sizes;
        for (const Run& run : runs) {
            sizes.push_back(run.sprites.size());
        }
        return sizes;
    }

protected:
    void drawRun(MarmaladeImage& image, const std::vector<SpriteRecord>& sprites) override
    {
        // The sprites are copied, so the runs stay readable after the manager empties its queue.
        runs.push_back({&image, sprites});
    }
};

TEST(ParticleRuns, SpritesAreDrawnInRunsOfOneImageAndBlendFlagAtMost513Long)
{
    MarmaladeImage puff;
    MarmaladeImage star;
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer; they cannot see the
        // test's local images, which therefore come in as parameters.
        void (*queue)(RunRecorder&, MarmaladeImage&, MarmaladeImage&);
        std::vector<std::size_t> runs;
    };
    const std::vector<Case> cases{
        {"600 of one image", [](RunRecorder& m, MarmaladeImage& a, MarmaladeImage&) {
             // 600 = 513 + 87: a full run is closed and the rest starts another.
             for (int i = 0; i < 600; ++i) m.queue(&a);
         }, {513, 87}},
        {"1026 of one image", [](RunRecorder& m, MarmaladeImage& a, MarmaladeImage&) {
             // Exactly two full runs; no empty third one follows.
             for (int i = 0; i < 1026; ++i) m.queue(&a);
         }, {513, 513}},
        {"alternating images", [](RunRecorder& m, MarmaladeImage& a, MarmaladeImage& b) {
             for (int i = 0; i < 3; ++i) { m.queue(&a); m.queue(&b); }
         }, {1, 1, 1, 1, 1, 1}},
        {"blend flag changes", [](RunRecorder& m, MarmaladeImage& a, MarmaladeImage&) {
             // The sprite with blending off stands alone, and the fourth does not rejoin the first
             // two: the queued order is kept.
             m.queue(&a); m.queue(&a); m.queue(&a, 1, 1, 1, false); m.queue(&a);
         }, {2, 1, 1}},
        {"invisible ones skipped", [](RunRecorder& m, MarmaladeImage& a, MarmaladeImage& b) {
             // The three invisible sprites of b lie between two of a, yet a's run is not split,
             // which gives one run of 2.
             m.queue(&a);
             m.queue(&b, 0.5f / 255.0f); // alpha below 1/255
             m.queue(&b, 1, 0, 1);       // no width
             m.queue(&b, 1, 1, 0);       // no height
             m.queue(&a);
         }, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecorder manager;
        c.queue(manager, puff, star);
        manager.flushSprites();
        EXPECT_EQ(manager.runSizes(), c.runs);
        manager.flushSprites();
        EXPECT_EQ(manager.runSizes(), c.runs) << "a flushed queue is empty";
    }
}

TEST(ParticleRuns, ASpriteWithoutAnImageIsDroppedUndrawn)
{
    RunRecorder manager;
    manager.queue(nullptr);
    manager.flushSprites();
    EXPECT_TRUE(manager.runs.empty());
    MarmaladeImage puff;
    // A dropped sprite leaves the queue usable: the next one is drawn as a run of 1.
    manager.queue(&puff);
    manager.flushSprites();
    EXPECT_EQ(manager.runSizes(), std::vector<std::size_t>{1});
}

TEST(ParticleRuns, QueuedSpritesKeepPlaceHandleScaleAndColour)
{
    RunRecorder manager;
    MarmaladeImage puff;
    manager.queueSprite(&puff, 10, 20, 2, 3, 4, 30, 0.5f, 2, 10, 20, 30, 0.5f, true);
    manager.flushSprites();
    ASSERT_EQ(manager.runs.size(), 1u);
    const auto& s = manager.runs[0].sprites.at(0);
    EXPECT_FLOAT_EQ(s.x, 10);
    EXPECT_FLOAT_EQ(s.y, 20);
    EXPECT_FLOAT_EQ(s.frame, 2);
    EXPECT_FLOAT_EQ(s.handleX, 3);
    EXPECT_FLOAT_EQ(s.handleY, 4);
    EXPECT_FLOAT_EQ(s.rotation, 30);
    EXPECT_FLOAT_EQ(s.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(s.scaleY, 2);
    EXPECT_EQ(s.red, 10);
    EXPECT_EQ(s.green, 20);
    EXPECT_EQ(s.blue, 30);
    // 0.5 * 255 = 127.5, with the fraction cut off.
    EXPECT_EQ(s.alpha, 127);
}

// The quad of a 20 x 10 image with its handle at (5, 5), scaled and turned about the handle.
TEST(ParticleRuns, QuadCornersTurnAndScaleAboutTheHandle)
{
    // Texture corners in the order of the quad's corners: (0, 0), (0, 1), (1, 1), (1, 0).
    const std::array<float, 8> uv{0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    MarmaladeParticleManager::SpriteRecord sprite;
    sprite.x = 100;
    sprite.y = 50;
    sprite.handleX = 5;
    sprite.handleY = 5;
    sprite.scaleX = 2;
    sprite.scaleY = 1;
    struct Case {
        float rotation;
        std::array<float, 4> c1c3; // first and third corner (x, y)
    };
    // Corners relative to the handle are scaled, turned, then moved to (100, 50). The first corner
    // (0, 0) gives (-10, -5), so (90, 45); the third, (20, 10), gives (30, 5), so (130, 55). A
    // turn by 90 maps (x, y) to (-y, x): (5, -10) and (-5, 30), so (105, 40) and (95, 80).
    for (const Case c : {Case{0, {90, 45, 130, 55}}, Case{90, {105, 40, 95, 80}}}) {
        SCOPED_TRACE(c.rotation);
        sprite.rotation = c.rotation;
        const auto v = MarmaladeParticleManager::quad(sprite, 20, 10, uv);
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].x, c.c1c3[0], 1e-4);
        EXPECT_NEAR(v[0].y, c.c1c3[1], 1e-4);
        EXPECT_NEAR(v[2].x, c.c1c3[2], 1e-4);
        EXPECT_NEAR(v[2].y, c.c1c3[3], 1e-4);
        EXPECT_EQ(v[3].x, v[0].x) << "both triangles start at the first corner";
        // The triangles are corners 1, 2, 3 and 1, 4, 3, so v[4] is the fourth corner with texture
        // (1, 0).
        EXPECT_EQ(v[5].x, v[2].x);
        EXPECT_FLOAT_EQ(v[1].v, 1.0f) << "second corner takes the second texture corner";
        EXPECT_FLOAT_EQ(v[4].u, 1.0f);
        EXPECT_FLOAT_EQ(v[4].v, 0.0f);
    }
}

} // namespace
