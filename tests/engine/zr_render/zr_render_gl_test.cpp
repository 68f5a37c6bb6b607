// The renderer drawing through the framework into a real window, read back
// pixel by pixel. Canvas 320 x 180 at scale 1: scene (0, 0) is pixel (160, 90).
#include "engine_test_support.h"
#include "render_test_support.h"
#include "zr_camera/zr_camera.h"
#include "zr_render/zr_gl_render_sink.h"
#include "zr_persistence/zr_persistence.h"
#include "zr_render/zr_render.h"
#include "zr_resource/src/zr_resourcetypes.h"

#include "vexl/drawing_state.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/sprite.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

#include "pixel_readback.h"

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int cx = 160;
constexpr int cy = 90;
const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};
const Rgb white{255, 255, 255};
const Rgb yellow{255, 255, 0};
const Rgb cyan{0, 255, 255};

class RenderGl : public ::testing::Test {
protected:
    RenderGl() {
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
        vexl::showWindow("render", 320, 180, false, {16, 9}, {16, 9});
        vexl::setBackgroundColor(0, 0, 0);
        modules.emplace(nullptr);
    }
    ~RenderGl() override {
        images.clear();
        page.sprite.reset();
        modules.reset();
        vexl::destroyWindow();
    }

    // The page from rows of colours, top row first.
    void makePage(const std::vector<std::vector<Rgb>>& rows) {
        std::vector<unsigned char> rgba;
        for (const auto& row : rows) {
            for (const Rgb& c : row) {
                rgba.insert(rgba.end(), {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                         static_cast<unsigned char>(c.b), 255});
            }
        }
        page.width = static_cast<int>(rows[0].size());
        page.height = static_cast<int>(rows.size());
        page.sprite = std::make_unique<vexl::Sprite>(rgba.data(), rows[0].size(), rows.size());
        page.sprite->setPos(0, 0); // where the texture loader puts every page
    }
    const zr_GfxResource* cut(int x, int y, int w, int h) {
        auto image = std::make_unique<zr_GfxResource>();
        image->w = w;
        image->h = h;
        image->texture = &page;
        const float px[8] = {float(x), float(y), float(x), float(y + h), float(x + w), float(y + h), float(x + w), float(y)};
        for (int i = 0; i < 8; i += 2) {
            image->uv[i] = px[i] / page.width;
            image->uv[i + 1] = px[i + 1] / page.height;
        }
        images.push_back(std::move(image));
        return images.back().get();
    }

    zr_test::TempWorkingDir dir;
    std::optional<zr_test::RenderModules> modules;
    zr_TextureResource page;
    std::vector<std::unique_ptr<zr_GfxResource>> images;
};

TEST_F(RenderGl, ATexturedBatchLandsWhereTheCameraShowsIt) {
    // Quadrants of 2 x 2 texels, so that filtering keeps their middles pure.
    makePage({{red, red, green, green}, {red, red, green, green}, {blue, blue, white, white},
              {blue, blue, white, white}});
    const zr_GfxResource* image = cut(0, 0, 4, 4);

    // 4 x 4 texels scaled to 40 x 40 units, top-left corner at the scene origin.
    zr_Render::instance->drawImage(image, 0, 0, 0, 10, 10, 0, 0);
    zr_Render::instance->flush(1, 1);
    EXPECT_EQ(pixel(cx + 10, cy + 10), red);
    EXPECT_EQ(pixel(cx + 30, cy + 10), green);
    EXPECT_EQ(pixel(cx + 10, cy + 30), blue);
    EXPECT_EQ(pixel(cx + 30, cy + 30), white);
    EXPECT_EQ(pixel(cx - 10, cy - 10), black);

    // Camera (-40, 0) at zoom 2: scene (40, 0) is at the centre, at half size.
    vexl::setBackgroundColor(0, 0, 0);
    zr_Camera::instance->setPosition(-40, 0);
    zr_Camera::instance->setZoom(2, 2);
    zr_Render::instance->drawImage(image, 40, 0, 0, 10, 10, 0, 0);
    zr_Render::instance->flush(1, 1);
    EXPECT_EQ(pixel(cx + 5, cy + 5), red);
    EXPECT_EQ(pixel(cx + 15, cy + 15), white);
    EXPECT_EQ(pixel(cx + 25, cy + 5), black);
}

TEST_F(RenderGl, ATiledFillRepeatsOneImageOfThePage) {
    // Left half red (never shown); the right half is the tile: yellow, cyan,
    // two texels each.
    makePage({{red, red, red, red, yellow, yellow, cyan, cyan}, {red, red, red, red, yellow, yellow, cyan, cyan}});
    const zr_GfxResource* tile = cut(4, 0, 4, 2);
    const zr_Vector2 start{tile->uv[0], tile->uv[1]};
    const zr_Vector2 end{tile->uv[4], tile->uv[5]};

    // 80 x 20 units whose u runs 0 to 2: four tiles of 20 units, 10 per column.
    ASSERT_TRUE(zr_Render::instance->addGeometry(tile, 6));
    const vexl::Rgba opaque{255, 255, 255, 255};
    const auto corner = [&](float x, float y, float u, float v) {
        zr_Render::instance->addVertex({x, y}, {u, v}, start, end, opaque);
    };
    corner(0, 0, 0, 0);
    corner(0, 20, 0, 1);
    corner(80, 0, 2, 0);
    corner(0, 20, 0, 1);
    corner(80, 0, 2, 0);
    corner(80, 20, 2, 1);
    zr_Render::instance->flush(1, 1);

    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(pixel(cx + column * 10 + 5, cy + 10), column % 2 == 0 ? yellow : cyan);
    }
    EXPECT_EQ(pixel(cx + 85, cy + 10), black);

    // A colour multiplies the page.
    vexl::setBackgroundColor(0, 0, 0);
    ASSERT_TRUE(zr_Render::instance->addGeometry(tile, 3));
    const vexl::Rgba halfRed{128, 0, 0, 255};
    zr_Render::instance->addVertex({0, 0}, {0, 0}, start, end, halfRed);
    zr_Render::instance->addVertex({0, 20}, {0, 1}, start, end, halfRed);
    zr_Render::instance->addVertex({80, 0}, {2, 0}, start, end, halfRed);
    zr_Render::instance->flush(1, 1);
    const Rgb shaded = pixel(cx + 5, cy + 5);
    EXPECT_NEAR(shaded.r, 128, 2);
    EXPECT_EQ(shaded.g, 0);
}

} // namespace
