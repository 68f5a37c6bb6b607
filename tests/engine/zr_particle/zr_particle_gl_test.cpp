// Particles drawn through the framework into a real window and read back. Canvas 320 x 180 at
// scale 1: the point the camera shows at the centre is pixel (160, 90).
#include "zr_particle/zr_particle.h"

#include "image_files.h"
#include "resource_test_support.h"

#include "zr_camera/zr_camera.h"
#include "zr_render/zr_render.h"

#include <zrfx/effect.h>

#include <vexl/drawing_state.h>
#include <vexl/opengl.h>
#include <vexl/primitives.h>
#include <vexl/window.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

Rgb pixel(int x, int y)
{
    unsigned char r = 0, g = 0, b = 0;
    vexl::readPixel(x, y, r, g, b);
    return {r, g, b};
}

constexpr int cx = 160;
constexpr int cy = 90;

// One white 4 x 4 image resource, the renderer, the camera and the particle module over an
// effect of one red particle 10 units wide, centred on the effect.
class ParticleGl : public zr_test::ResourceFixture {
protected:
    ParticleGl()
    {
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
        vexl::showWindow("particles", 320, 180, false, {16, 9}, {16, 9});
        writeSettings({{"texture_folder", "textures/"}});
        writeList(R"(<GFX fileName="fx/dot.png" width="4" height="4"/>)");
        folder.write("textures/1024/dot.webp", "");
        testimages::writeWebp((folder.path() / "textures/1024/dot.webp").string(), 4, 4,
                              std::vector<unsigned char>(64, 255));
        folder.write("particles/data.xml", R"(<EFFECTS>
            <SHAPES><IMAGE URL="particles/dot.png" WIDTH="4" HEIGHT="4" FRAMES="1" INDEX="0"/></SHAPES>
            <EFFECT NAME="dot"><PARTICLE NAME="p" SINGLE_PARTICLE="1" HANDLE_CENTERED="1">
              <SHAPE_INDEX>0</SHAPE_INDEX>
              <BASE_SIZE_X FRAME="0" VALUE="10"/><BASE_SIZE_Y FRAME="0" VALUE="10"/>
              <GREEN_OVERTIME FRAME="0" VALUE="0"/><BLUE_OVERTIME FRAME="0" VALUE="0"/>
            </PARTICLE></EFFECT></EFFECTS>)");
        zr_Resource::instance = &start();
        zr_Render::instance = new zr_Render;
        zr_Camera::instance = new zr_Camera;
        zr_Particle::instance = new zr_Particle;
        drain(); // the picture arrives
    }
    ~ParticleGl() override
    {
        delete zr_Particle::instance;
        zr_Particle::instance = nullptr;
        delete zr_Camera::instance;
        zr_Camera::instance = nullptr;
        delete zr_Render::instance;
        zr_Render::instance = nullptr;
        zr_Resource::instance = nullptr;
        module.reset();
        vexl::destroyWindow();
    }
};

// The camera away from the origin and zoomed out: the particle lies on the image drawn by the
// renderer at the same scene point, at the same size.
TEST_F(ParticleGl, AParticleLandsOnTheImageAtTheSameScenePoint)
{
    zr_Camera::instance->setPosition(-40, -20);
    zr_Camera::instance->setZoom(2, 2);
    auto effect = zr_Particle::instance->createEffect("dot");
    effect->setLayer(1);
    effect->setDoNotTimeout(true);
    zr_Particle::instance->addEffect(effect);
    effect->setPosition(40, 20);
    zr_Particle::instance->update();

    // The renderer's white image, 20 units wide, centred on the same point; the red particle,
    // 10 units wide, over it. At zoom 2 they are 10 and 5 pixels wide around the centre.
    vexl::setBackgroundColor(0, 0, 0);
    zr_GfxResource* image = module->findGfx("dot.png");
    ASSERT_TRUE(image->texture->sprite);
    zr_Render::instance->drawImage(image, 40, 20, 0, 5, 5, 0.5f, 0.5f);
    zr_Particle::instance->draw(1);
    const Rgb red{255, 0, 0};
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    EXPECT_EQ(pixel(cx, cy), red);
    EXPECT_EQ(pixel(cx - 2, cy + 1), red);
    EXPECT_EQ(pixel(cx + 4, cy), white) << "the image around the particle";
    EXPECT_EQ(pixel(cx - 4, cy - 4), white);
    EXPECT_EQ(pixel(cx + 8, cy), black);
    EXPECT_EQ(pixel(cx, cy - 8), black);
}

} // namespace
