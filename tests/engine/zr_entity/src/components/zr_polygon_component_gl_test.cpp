// A bordered ground polygon drawn through the GFX manager into a real window
// and read back. Canvas 320 x 180 at scale 1: scene (0, 0) is pixel (160, 90).
#include "gfx_component_fixture.h"

#include "vexl/drawing_state.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/window.h"

namespace {

// Channels are ints so that a failed comparison prints them as numbers; an unsigned char would go
// to the stream as a character.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};
const Rgb yellow{255, 255, 0};
const Rgb cyan{0, 255, 255};
const Rgb magenta{255, 0, 255};

// The window exists before the renderer builds its shader.
struct Window {
    // At scale 1 one scene unit is one pixel, and the white sprite colour leaves the page's
    // colours as painted, so the probes can compare exact values.
    Window() {
        vexl::setScaleFactor(1.0);
        vexl::setSpriteColor(255, 255, 255, 255);
        vexl::showWindow("polygon", 320, 180, false, {16, 9}, {16, 9});
    }
    ~Window() { vexl::destroyWindow(); }
};

// The order of the bases matters: Window is built first and destroyed last, so the window is still
// there while the fixture takes down its pages and renderer.
class PolygonGl : public Window, public zr_test::GfxComponentFixture {
protected:
    PolygonGl() : GfxComponentFixture(nullptr) {}

    // Paints each image of the atlas page in one colour and hands the page its picture.
    void paintPage(const std::map<std::string, Rgb>& colours) {
        zr_TextureResource& page = *image("ground.png").texture;
        // Starts at zero, alpha included, so texels outside the named images stay transparent.
        std::vector<unsigned char> rgba(static_cast<std::size_t>(page.width * page.height) * 4, 0);
        for (const auto& [name, colour] : colours) {
            const zr_GfxResource& part = image(name);
            for (int y = part.y; y < part.y + part.h; ++y) {
                for (int x = part.x; x < part.x + part.w; ++x) {
                    // Rows are page.width texels long, 4 bytes a texel: (0, 64), where
                    // top_left.png starts, is at (64 * 512 + 0) * 4 = 131072.
                    unsigned char* texel = &rgba[static_cast<std::size_t>(y * page.width + x) * 4];
                    texel[0] = static_cast<unsigned char>(colour.r);
                    texel[1] = static_cast<unsigned char>(colour.g);
                    texel[2] = static_cast<unsigned char>(colour.b);
                    texel[3] = 255;
                }
            }
        }
        page.sprite = std::make_unique<vexl::Sprite>(rgba.data(), page.width, page.height);
        page.sprite->setPos(0, 0); // where the texture loader puts every page
    }
};

Rgb pixelAt(int sceneX, int sceneY) {
    unsigned char r = 0, g = 0, b = 0;
    vexl::readPixel(160 + sceneX, 90 + sceneY, r, g, b);
    return {r, g, b};
}

TEST_F(PolygonGl, ABorderedSquareShowsFillBandsAndCorner) {
    zr_PropertyMap given("vertices", zr_PropertyValue(zr_Vector2List{{-40, -40}, {40, -40}, {40, 40}, {-40, 40}}));
    given["position"] = zr_PropertyValue(zr_Vector3{0, 0, 50});
    for (const char* corner : {"polygon.texture.topRight", "polygon.texture.bottomLeft",
                               "polygon.texture.bottomRight"}) {
        // An empty name leaves that corner out. The bottom-right one is drawn 160 wide and would
        // span x -40..120, y 20..60 here, over the bottom band's probe at (4, 45).
        given[corner] = zr_PropertyValue("");
    }
    root()->addChild(create("zr_polygon", given));
    paintPage({{"ground.png", yellow}, {"ground_top.png", red}, {"ground_bottom.png", green},
               {"ground_left.png", blue}, {"ground_right.png", cyan}, {"top_left.png", magenta}});

    zr_GFXManager::instance->draw();

    // Each band is probed outside the square and clear of the corner, so a single image decides
    // the colour: (-4, -45) is above the fill's edge at y -40 and to the right of the corner's end
    // at x -20.
    struct Probe {
        const char* what;
        int x, y;
        Rgb colour;
    };
    // Bands: top y -55..-24, bottom 25..55, left x -50..-30, right 28..52;
    // the top-left corner -60..-20 both ways.
    const Probe probes[] = {
        {"fill", 4, 4, yellow},          {"top band", -4, -45, red},   {"bottom band", 4, 45, green},
        {"left band", -45, 4, blue},     {"right band", 45, 4, cyan},  {"top-left corner", -55, -55, magenta},
        {"above", 4, -70, black},        {"below", 4, 70, black},      {"beside", 70, 4, black},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(pixelAt(probe.x, probe.y), probe.colour) << probe.what;
    }
}

} // namespace
