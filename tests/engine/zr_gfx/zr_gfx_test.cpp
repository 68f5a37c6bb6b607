/*
 * Registers marker components with zr_GFXManager, draws frames and checks what comes out. Markers
 * and layer callbacks write their names into one journal, which gives their order relative to each
 * other, while the recording sink keeps the clears, runs and lines that reach the renderer. A
 * frame consists of four depth bands, drawn from high z to low, with five callback slots between
 * and after them. The manager is a singleton that needs the render fixture running, so it is
 * created after start() and deleted before stop().
 */
#include "gfx_journal.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using zr_test::GfxJournal;
using zr_test::MarkerComponent;
using zr_test::RecordingSink;
using zr_test::TestPage;

class GfxTest : public zr_test::RenderFixture {
protected:
    void startGfx(const std::map<std::string, std::string>& settings = {}) {
        start(settings);
        zr_GFXManager::instance = new zr_GFXManager;
    }
    // This also runs after a test has called stopGfx() itself, as the debug test does. Deleting
    // the null instance does nothing, and stop() has to accept a repeated call. The members are
    // destroyed after this body, so the manager is gone before the markers it points to.
    ~GfxTest() override { stopGfx(); }
    void stopGfx() {
        delete zr_GFXManager::instance;
        zr_GFXManager::instance = nullptr;
        stop();
    }
    zr_GFXManager& gfx() { return *zr_GFXManager::instance; }

    MarkerComponent* add(const std::string& name, float z, const zr_GfxResource* image = nullptr) {
        // The fixture owns the marker and the manager gets a raw pointer, so a marker must be
        // removed from the manager, or the manager deleted, before this vector is cleared.
        components.push_back(std::make_unique<MarkerComponent>(journal, name, z, image));
        gfx().addComponent(components.back().get());
        return components.back().get();
    }
    void setAllCallbacks() { zr_test::journalEveryLayer(gfx(), journal); }
    static zr_GFXManager::LayerFunction callbackFor(int slot) { return zr_test::journalCallback(slot); }

    // Declared ahead of the components so that it is destroyed after them.
    zr_test::ScopedTraits traits; // the markers' positions are property values
    GfxJournal journal;
    std::vector<std::unique_ptr<MarkerComponent>> components;
};

TEST_F(GfxTest, BandsSplitAtDepths75And25And0AroundTheLayerCallbacks) {
    startGfx();
    setAllCallbacks();
    // The limits belong to the lower band: 75 is drawn after cb1 with 25.5, 25 is drawn after cb2
    // with 0, and -0.5 falls into the last band. Slots 0 and 1 both run between the first band and
    // the second.
    for (float z : {0.0f, -0.5f, 25.0f, 75.0f, 80.0f, 25.5f, 100.0f}) {
        add("z" + testing::PrintToString(z), z);
    }
    gfx().draw();
    const std::vector<std::string> expected = {"z100", "z80", "cb0", "cb1", "z75", "z25.5", "cb2",
                                               "z25",  "z0",  "cb3", "z-0.5", "cb4"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(sink->clears, 1);
}

TEST_F(GfxTest, EqualDepthsDrawInRegistrationOrderAndDepthIsReadOnce) {
    startGfx();
    setAllCallbacks();
    add("first", 10.0f);
    MarkerComponent* moved = add("moved", 80.0f);
    add("second", 10.0f);
    add("fifty", 50.0f);
    // The marker was sorted in at 80 and is not sorted again. With z now at 10, the walk of the
    // first two bands ends at it, so "fifty" behind it, which would belong to the second band, is
    // drawn after cb2.
    moved->position().z = 10.0f; // keeps its place at the front: bands 1 and 2 stop at it
    gfx().draw();
    const std::vector<std::string> expected = {"cb0", "cb1", "cb2", "moved", "fifty", "first", "second", "cb3", "cb4"};
    EXPECT_EQ(journal, expected);
}

// A depth that is no number would stop every band's walk at it.
TEST_F(GfxTest, ADepthThatIsNotFiniteIsDrawnAsZero) {
    startGfx();
    setAllCallbacks();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The value that is not finite is tried first, last and between others, since its place of
    // registration could affect the sorting. Infinity is treated as 0 too, so it does not go to
    // the front.
    for (const std::vector<float>& order : {std::vector{nan, 10.0f, -5.0f}, std::vector{-5.0f, 10.0f, nan},
                                            std::vector{10.0f, inf, -inf, -5.0f}}) {
        journal.clear();
        components.clear();
        for (float z : order) {
            add("z" + testing::PrintToString(z), z);
        }
        add("z80", 80.0f);
        gfx().draw();
        // The manager must let go of the markers before the next round's components.clear()
        // destroys them.
        for (auto& component : components) {
            gfx().removeComponent(component.get());
        }
        // For the third order the full result is z80, cb0, cb1, cb2, z10, zinf, z-inf, cb3, z-5,
        // cb4.
        std::vector<std::string> expected = {"z80", "cb0", "cb1", "cb2", "z10"};
        for (float z : order) {
            if (!std::isfinite(z)) {
                expected.push_back("z" + testing::PrintToString(z)); // at depth 0, after z 10, in order
            }
        }
        expected.insert(expected.end(), {"cb3", "z-5", "cb4"});
        EXPECT_EQ(journal, expected) << testing::PrintToString(order);
    }
}

TEST_F(GfxTest, EachBandIsPresentedWithItsParallax) {
    startGfx();
    camera().setPosition(100.0f, 100.0f);
    TestPage page("page.bmp", 64, 64);
    const zr_GfxResource* image = page.cut(0, 0, 8, 8);
    // The markers are added from the lowest band to the highest, so the order of the runs comes
    // from their depth. All four share one image, so getting four runs shows that the bands are
    // not merged into one batch.
    add("band4", -1.0f, image);
    add("band3", 10.0f, image);
    add("band2", 50.0f, image);
    add("band1", 90.0f, image);
    gfx().draw();

    // Listed in drawing order for a camera at 100, 100: z 90 is moved by 50, 30, z 50 by the full
    // 100, 100, z 10 by 140, 140, and z -1 by 100, 100 again.
    const std::vector<zr_Vector2> expected = {{50.0f, 30.0f}, {100.0f, 100.0f}, {140.0f, 140.0f}, {100.0f, 100.0f}};
    ASSERT_EQ(sink->runs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(sink->runs[i].translation.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(sink->runs[i].translation.y, expected[i].y) << i;
    }
    EXPECT_EQ(render().getBatchLength(), 0u) << "a frame ends with an empty batch";
}

TEST_F(GfxTest, DebugDrawPutsARedCrossOnEveryComponent) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        startGfx({{"zr_gfx", on ? "<debug_draw>1</debug_draw>" : "<debug_draw>0</debug_draw>"}});
        // The new position keeps the z the marker was registered with, so its place in the order
        // still matches its depth.
        add("a", 90.0f)->position() = {5.0f, 6.0f, 90.0f};
        add("b", -3.0f)->position() = {-5.0f, 2.0f, -3.0f};
        gfx().draw();
        if (!on) {
            EXPECT_TRUE(sink->lines.empty());
        } else {
            // Each marker gives two lines, a horizontal one and then a vertical one, reaching 20
            // units either side of its position. For "a" at 5, 6 the first starts at x -15 and the
            // second ends at y 26.
            ASSERT_EQ(sink->lines.size(), 4u);
            EXPECT_EQ(sink->lines[0].from, (zr_Vector2{-15.0f, 6.0f}));
            EXPECT_EQ(sink->lines[1].to, (zr_Vector2{5.0f, 26.0f}));
            EXPECT_EQ(sink->lines[2].from, (zr_Vector2{-25.0f, 2.0f}));
            EXPECT_EQ(sink->lines[3].from, (zr_Vector2{-5.0f, -18.0f}));
            EXPECT_EQ(sink->lines[3].colour, (vexl::Rgba{255, 0, 0, 255}));
        }
        stopGfx();
        components.clear();
        // Both rounds use the same directory, so whatever the first one stored there is removed
        // before the second starts with the other setting.
        std::filesystem::remove_all(dir.path() / "zr_persistence");
    }
}

TEST_F(GfxTest, BadRegistrationsAndCallbackSlotsAreRefused) {
    startGfx();
    // A valid callback is set before the refused calls. Its "cb2" in the final journal shows that
    // slots -1 and 5 were turned away without disturbing it.
    gfx().setLayerCallback(2, callbackFor(2), &journal);
    testing::internal::CaptureStdout();
    gfx().addComponent(nullptr);
    gfx().setLayerCallback(-1, callbackFor(0), &journal);
    gfx().setLayerCallback(5, callbackFor(4), &journal);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[ZR_GFX] Assertion 'comp != nullptr'"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Component can not be null"), std::string::npos);
    EXPECT_NE(printed.find("Layer callback index -1"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Layer callback index 5"), std::string::npos) << printed;

    MarkerComponent* a = add("a", 1.0f);
    add("b", 1.0f);
    MarkerComponent stranger(journal, "stranger", 1.0f, nullptr);
    // This marker was not registered, so removing it must change nothing. All three have the same
    // depth, so the manager has to find the entry by its pointer; matching by depth could take out
    // "b".
    gfx().removeComponent(&stranger);
    gfx().removeComponent(a);
    gfx().draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"cb2", "b"}));
}

} // namespace
