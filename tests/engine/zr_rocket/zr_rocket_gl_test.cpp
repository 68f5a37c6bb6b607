/*
 * Draws into a 640 x 360 window and reads single pixels back to check what arrives on the screen.
 * One test takes a whole document through zr_Rocket, from loading through update to draw; the
 * others hand RocketVEXLRenderer rectangles directly. Those rectangles count from the top left
 * while the framework draws from the centre, so the direct tests shift by half the window first.
 * The fixture opens the window before a test makes textures or draws.
 */
#include "engine_test_support.h"
#include "zr_rocket/zr_rocket.h"

#include "vexl/drawing_state.h"
#include "vexl/opengl.h"
#include "vexl/primitives.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// Counts x and y from the top left like a document does: (40, 40) lies within a picture that
// starts at (20, 20) and is 40 wide and high.
Rgb pixel(int x, int y) {
    unsigned char r = 0, g = 0, b = 0;
    vexl::readPixel(x, y, r, g, b);
    return {r, g, b};
}

// An 8 x 8 uncompressed 32-bit TGA of one colour (stored B, G, R, A).
std::string solidTga(unsigned char r, unsigned char g, unsigned char b) {
    // The header is 18 bytes, zero where nothing is set. Width and height are two-byte fields with
    // the low byte first, so 8 needs only the bytes at 12 and 14. With 64 pixels of 4 bytes the
    // file has 18 + 256 = 274 bytes.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 8;
    file[14] = 8;
    file[16] = 32;
    file[17] = 0x20;
    for (int i = 0; i < 64; ++i) {
        file += static_cast<char>(b);
        file += static_cast<char>(g);
        file += static_cast<char>(r);
        file += static_cast<char>(255);
    }
    return file;
}

class ZrRocketGl : public ::testing::Test {
protected:
    ZrRocketGl() {
        vexl::showWindow("ui", 640, 360, false, {16, 9}, {16, 9});
        vexl::setBackgroundColor(0, 0, 0);
        // The members exist before this body runs, so the temporary working directory is ready.
        // The font is copied into it byte for byte, because the document's text is drawn with
        // files found there.
        std::ifstream font(std::filesystem::path(ZR_TEST_DATA_DIR) / "font/Catamaran-Regular.ttf", std::ios::binary);
        std::stringstream bytes;
        bytes << font.rdbuf();
        dir.write("font/Catamaran-Regular.ttf", bytes.str());
        dir.write("ui/images/red.tga", solidTga(255, 0, 0));
    }
    // Renderers are locals of the tests and are gone by now, so they end while the window still
    // exists.
    ~ZrRocketGl() override { vexl::destroyWindow(); }

    zr_test::ScopedTraits traits;
    zr_test::TempWorkingDir dir;
};

TEST_F(ZrRocketGl, DrawsTheImagesAndTextOfADocument) {
    dir.write("ui/page.rml",
              "<rml><head><style>"
              "#pic { position: absolute; left: 20px; top: 20px; width: 40px; height: 40px; }"
              "#text { position: absolute; left: 20px; top: 100px; font-size: 48px; }"
              "</style></head><body>"
              "<img id='pic' src='images/red.tga'/><p id='text'>HHHH</p>"
              "</body></rml>");
    zr_Rocket rocket; // the framework's own screen and input
    // Points at a local and is therefore reset at the end of the test. The checks use EXPECT,
    // which carries on after a failure; an ASSERT could leave early and keep a dangling pointer.
    zr_Rocket::instance = &rocket;
    rocket.loadDocument(1, "page.rml");
    rocket.update();
    vexl::resetMatrixState();
    rocket.draw();

    const Rgb inside = pixel(40, 40);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    const Rgb outside = pixel(70, 40);
    EXPECT_EQ(outside.r + outside.g + outside.b, 0);

    // Some white glyph pixels where the text stands, none far below it.
    int lit = 0;
    for (int y = 100; y < 160; ++y) {
        for (int x = 20; x < 200; ++x) {
            const Rgb p = pixel(x, y);
            // A true comparison adds 1, so this counts nearly white pixels in an area of 180 x 60.
            lit += p.r > 200 && p.g > 200 && p.b > 200;
        }
    }
    EXPECT_GT(lit, 50);
    const Rgb below = pixel(60, 300);
    EXPECT_EQ(below.r + below.g + below.b, 0);
    zr_Rocket::instance = nullptr;
}

TEST_F(ZrRocketGl, QuadsDrawInTheSpriteColourWhateverTheirVertexColour) {
    RocketVEXLRenderer renderer;
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    zrui::TextureHandle texture = 0;
    ASSERT_TRUE(renderer.GenerateTexture(texture, white, {2, 2}));
    zrui::Vertex quad[4];
    const float corners[4][4] = {{100, 100, 0, 0}, {140, 100, 1, 0}, {140, 140, 1, 1}, {100, 140, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = {corners[i][0], corners[i][1]};
        quad[i].tex_coord = {corners[i][2], corners[i][3]};
        quad[i].colour = {255, 0, 0, 255};
    }
    int indices[6] = {0, 1, 2, 0, 2, 3};
    vexl::resetMatrixState();
    // Moves the origin from the centre to the top left: the corner (100, 100) is drawn at (-220,
    // -80) from the centre.
    vexl::translate(-320, -180);
    renderer.RenderGeometry(quad, 4, indices, 6, 0, {0, 0}); // untextured: nothing
    EXPECT_EQ(pixel(120, 120).r, 0);
    // Shifted by 10, the square covers x 110 to 150. Pixel 125 is inside; 105 would be covered
    // only without the shift. The vertices are red, so white shows that their colour is not used.
    renderer.RenderGeometry(quad, 4, indices, 6, texture, {10, 0});
    const Rgb drawn = pixel(125, 120);
    EXPECT_EQ(drawn.r, 255);
    EXPECT_EQ(drawn.g, 255);
    EXPECT_EQ(drawn.b, 255);
    EXPECT_EQ(pixel(105, 120).r, 0) << "moved by the translation";
}

// Notes how deep its own calls nest, each further rectangle being one of them.
class NestingRenderer : public RocketVEXLRenderer {
public:
    void RenderGeometry(zrui::Vertex* vertices, int num_vertices, int* indices, int num_indices,
                        zrui::TextureHandle texture, const zrui::Vector2f& translation) override {
        ++calls;
        // The base class calls this virtual method again for further rectangles, so those calls
        // land here too. Depth 1 is the test's own call and 2 a rectangle drawn from within it;
        // recursion from one rectangle to the next would reach thousands.
        deepest = std::max(deepest, ++depth);
        RocketVEXLRenderer::RenderGeometry(vertices, num_vertices, indices, num_indices, texture, translation);
        --depth;
    }
    int calls = 0;
    int depth = 0;
    int deepest = 0;
};

// A line of text is one batch of a rectangle per glyph: tens of thousands of
// them must not take a stack frame each.
TEST_F(ZrRocketGl, EveryRectangleOfABatchIsOneCallOfTheRendererOneAfterAnother) {
    NestingRenderer renderer;
    const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    zrui::TextureHandle texture = 0;
    ASSERT_TRUE(renderer.GenerateTexture(texture, white, {2, 2}));
    // Rectangles 10 wide in a row every 20 units, and two stray vertices after them.
    constexpr int rectangles = 5000;
    // 20002 vertices make 5000 groups of four, and the two left over must not become a call. The
    // six indices describe one rectangle only, so the others have to follow from the vertex count.
    std::vector<zrui::Vertex> batch(rectangles * 4 + 2);
    for (int r = 0; r < rectangles; ++r) {
        // The row repeats after 30 rectangles, with left edges from 0 to 580, so it stays within
        // the window. For r = 7 the left edge is 140: pixel 145 is inside and 155 lies in the gap.
        const float left = 20.0f * static_cast<float>(r % 30);
        const float corners[4][4] = {
            {left, 100, 0, 0}, {left + 10, 100, 1, 0}, {left + 10, 110, 1, 1}, {left, 110, 0, 1}};
        for (int i = 0; i < 4; ++i) {
            batch[r * 4 + i].position = {corners[i][0], corners[i][1]};
            batch[r * 4 + i].tex_coord = {corners[i][2], corners[i][3]};
        }
    }
    int indices[6] = {0, 1, 2, 0, 2, 3};
    vexl::resetMatrixState();
    vexl::translate(-320, -180);
    renderer.RenderGeometry(batch.data(), static_cast<int>(batch.size()), indices, 6, texture, {0, 0});

    EXPECT_EQ(renderer.calls, rectangles);
    EXPECT_LE(renderer.deepest, 2);
    for (int r = 0; r < 30; ++r) {
        EXPECT_EQ(pixel(20 * r + 5, 105).r, 255) << "rectangle " << r;
        EXPECT_EQ(pixel(20 * r + 15, 105).r, 0) << "between rectangles " << r << " and " << r + 1;
    }
}

} // namespace
