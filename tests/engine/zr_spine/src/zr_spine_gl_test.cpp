// Skeletons in a real window: a critter of our own and a shipped creature
// loaded through the resource list and the load queue, drawn by the renderer
// and read back; touch points following touch 0. Canvas 1280 x 720 at scale 1:
// scene (0, 0) is pixel (640, 360).
#include "spine_fixture.h"

#include "image_files.h"

#include "zr_entity/src/zr_entity_manager.h"
#include "zr_input/src/zr_input.h"
#include "zr_spine/src/creators/zr_touch_point_creator.h"
#include "zr_render/zr_render.h"

#include <vexl/drawing_state.h>
#include <vexl/opengl.h>
#include <vexl/primitives.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include "pixel_readback.h"

#include <filesystem>

namespace {

constexpr int cx = 640;
constexpr int cy = 360;

// The window, and the renderer over the framework.
class Window {
public:
    Window() {
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
        vexl::showWindow("spine", 1280, 720, false, {16, 9}, {16, 9});
        vexl::setBackgroundColor(0, 0, 0);
    }
    ~Window() { vexl::destroyWindow(); }
};

class SpineGl : public zr_test::SpineFixture {
protected:
    SpineGl() {
        zr_Resource::forgetTextureSize();
        zr_Render::instance = new zr_Render;
    }
    ~SpineGl() override {
        delete zr_EntityManager::instance; // the components leave the renderer's frame
        zr_EntityManager::instance = nullptr;
        delete zr_Render::instance;
        zr_Render::instance = nullptr;
        zr_Resource::forgetTextureSize();
    }
    void drain() {
        while (zr_Resource::instance->getQueueSize() != 0) {
            zr_Resource::instance->update();
        }
    }
    void drawFrame(zr_Entity* entity) {
        componentOf(entity)->draw(zr_Render::instance);
        zr_Render::instance->flush(1.0f, 1.0f);
    }

    Window window; // before the modules, after the folder
};

TEST_F(SpineGl, ACritterOfTwoRegionsAndAMeshIsDrawnWhereItsBonesPutIt) {
    // The page: body red, head green, head_alt blue, tail white (tinted magenta by its slot).
    const int width = 64, height = 32;
    std::vector<unsigned char> rgba(width * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[(y * width + x) * 4];
            const bool top = y < 16;
            p[0] = top && x < 32 ? 255 : top ? 0 : 255;
            p[1] = top && x >= 32 && x < 48 ? 255 : top ? 0 : 255;
            p[2] = top && x >= 48 ? 255 : top ? 0 : 255;
        }
    }
    std::filesystem::create_directories("1024");
    testimages::writeWebp("1024/critter.webp", width, height, rgba);

    startSpine();
    zr_Entity* entity = addSkeleton();
    drain(); // the skeleton, then its page
    ASSERT_NE(componentOf(entity)->getSkeleton(), nullptr);
    drawFrame(entity);

    // Body x -40..40, y -15..-5; tail x -60..-40, y -12.5..-7.5; head x 0..40, y -25..-15.
    EXPECT_EQ(pixel(cx - 20, cy - 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(cx - 50, cy - 10), (Rgb{255, 0, 255}));
    EXPECT_EQ(pixel(cx + 20, cy - 20), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixel(cx - 20, cy + 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel(cx + 20, cy - 35), (Rgb{0, 0, 0}));

    // Moved by its position at the next placement; drawn where the advance put it.
    vexl::setBackgroundColor(0, 0, 0);
    entity->getProperty("position").getValue<zr_Vector3>() = {200, 100, 0};
    zr_Spine::instance->update();
    drawFrame(entity);
    EXPECT_EQ(pixel(cx + 180, cy + 90), (Rgb{255, 0, 0}));
    EXPECT_EQ(pixel(cx - 20, cy - 10), (Rgb{0, 0, 0}));
}

TEST_F(SpineGl, AShippedCreatureLoadsThroughTheResourceListAndDraws) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ZR_TEST_DATA_DIR);
    delete zr_Resource::instance;
    zr_Resource::instance = new zr_Resource;
    zr_Resource::instance->loadResourceList(); // the shipped "resources.xml"
    startSpine();

    zr_Entity* entity = addSkeleton("dog_01_normal");
    drain();
    std::filesystem::current_path(before);
    ASSERT_NE(componentOf(entity)->getSkeleton(), nullptr);
    entity->getProperty("position").getValue<zr_Vector3>() = {0, 0, 0};
    zr_Spine::instance->update();
    drawFrame(entity);

    int lit = 0;
    for (int y = cy - 100; y < cy + 100; y += 4) {
        for (int x = cx - 100; x < cx + 100; x += 4) {
            lit += pixel(x, y) == Rgb{0, 0, 0} ? 0 : 1;
        }
    }
    EXPECT_GT(lit, 20) << "the creature left the frame black";
}

TEST_F(SpineGl, TouchPointsFollowTouchZero) {
    zr_Input::instance = new zr_Input;
    startSpine();
    factory().registerCreator(new zr_TouchPointCreator);
    testing::internal::CaptureStdout(); // the list declares no pointer skeleton
    zr_Entity* point = factory().create("zr_touchpoint", zr_PropertyMap("position", zr_PropertyValue(zr_Vector3{5, 6, 7})));
    root()->addChild(point);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(point->getProperty("spine").getValue<std::string>(), "pointer");
    EXPECT_TRUE(point->getProperty("b2fixture_sensor").getValue<bool>());
    EXPECT_EQ(point->getProperty("b2_world").getValue<std::uint32_t>(), 1u);
    EXPECT_EQ(point->getProperty("b2body_type").getValue<std::int32_t>(), 1);
    EXPECT_EQ(point->countComponents("zr_SpineComponent"), 1u);
    EXPECT_EQ(point->getProperty("position").getValue<zr_Vector3>(), (zr_Vector3{5, 6, 7})); // until the first step

    struct Case {
        zr_Input::TouchRecord touch;
        zr_Vector3 position;
        bool disabled;
        std::int32_t state;
    };
    const std::vector<Case> cases = {
        {{}, {-640, -360, 7}, true, 0},                 // no touch: the screen's corner
        {{700, 400, true, 3}, {60, 40, 7}, false, 3},   // pressed and down
        {{710, 400, true, 3}, {70, 40, 7}, false, 2},   // held
        {{710, 400, false, 3}, {70, 40, 7}, false, 4},  // released
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.state);
        zr_Input::instance->previousTouches[0] = zr_Input::instance->touches[0];
        zr_Input::instance->touches[0] = test.touch;
        manager().update();
        EXPECT_EQ(point->getProperty("position").getValue<zr_Vector3>(), test.position);
        EXPECT_EQ(point->getProperty("collision_disabled").getValue<bool>(), test.disabled);
        EXPECT_EQ(point->getProperty("state").getValue<std::int32_t>(), test.state);
        EXPECT_EQ(point->getProperty("button").getValue<std::int32_t>(), test.touch.identifier);
    }
    delete zr_EntityManager::instance;
    zr_EntityManager::instance = nullptr;
    delete zr_Input::instance;
    zr_Input::instance = nullptr;
}

} // namespace
