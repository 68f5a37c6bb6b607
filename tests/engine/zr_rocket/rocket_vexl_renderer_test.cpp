/*
 * Checks two parts of the renderer that need no window: the arithmetic that places a textured
 * quad, and the choice and decoding of image files. Quads go straight into placeQuad. For images,
 * a subclass overrides GenerateTexture to keep the pixels, while an in-memory file interface
 * supplies the files and a test system interface records the log.
 */
#include "zr_rocket/rocket_vexl_renderer.h"

#include "MemoryFileInterface.h"
#include "zrui/Core.h"

#include <gtest/gtest.h>

namespace {

zrui::Vertex vertex(float x, float y, float u, float v) {
    zrui::Vertex result;
    result.position = {x, y};
    result.tex_coord = {u, v};
    result.colour = {255, 0, 0, 255}; // ignored
    return result;
}

TEST(RocketVEXLRenderer, PlacesEachQuadSoTheTexturePartCoversIt) {
    // Two glyph-like quads of a 64 x 32 texture: TL, TR, BR, BL each.
    const zrui::Vertex vertices[8] = {
        vertex(10, 20, 0.0f, 0.0f),   vertex(42, 20, 0.5f, 0.0f),   vertex(42, 36, 0.5f, 0.5f),
        vertex(10, 36, 0.0f, 0.5f),   vertex(100, 0, 0.25f, 0.5f),  vertex(164, 0, 0.75f, 0.5f),
        vertex(164, 64, 0.75f, 1.0f), vertex(100, 64, 0.25f, 1.0f),
    };
    const zrui::Vector2f translation{5, 7};

    const auto first = RocketVEXLRenderer::placeQuad(vertices, translation, 64, 32);
    // The translation is handed back apart from the corner and not added to it: the corner stays
    // {10, 20} and does not become {15, 27}.
    EXPECT_EQ(first.translation, translation);
    EXPECT_EQ(first.corner, (zrui::Vector2f{10, 20}));
    EXPECT_FLOAT_EQ(first.scaleX, 1.0f); // 32 units for half of 64 texels
    EXPECT_FLOAT_EQ(first.scaleY, 1.0f);
    // Start and end are fractions of the texture, not texels. The fractions used in this test are
    // exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(first.start.x, 0.0);
    EXPECT_EQ(first.end.x, 0.5);
    EXPECT_EQ(first.end.y, 0.5);

    // Each quad is four consecutive vertices, so the second one begins at index 4.
    const auto second = RocketVEXLRenderer::placeQuad(vertices + 4, translation, 64, 32);
    EXPECT_EQ(second.corner, (zrui::Vector2f{100, 0}));
    EXPECT_FLOAT_EQ(second.scaleX, 2.0f); // 64 units for half of 64 texels
    EXPECT_FLOAT_EQ(second.scaleY, 4.0f); // 64 units for half of 32 texels
    EXPECT_EQ(second.start.x, 0.25);
    EXPECT_EQ(second.start.y, 0.5);
    EXPECT_EQ(second.end.x, 0.75);
    EXPECT_EQ(second.end.y, 1.0);
    // The drawn part, scaled, ends exactly at the bottom-right vertex.
    EXPECT_FLOAT_EQ(second.corner.x + (second.end.x - second.start.x) * 64 * second.scaleX, 164.0f);
    // Vertically this is 0 + (1.0 - 0.5) * 32 * 4 = 64. The translation plays no part in it.
    EXPECT_FLOAT_EQ(second.corner.y + (second.end.y - second.start.y) * 32 * second.scaleY, 64.0f);
}

// Keeps what would become textures, without a window.
class CapturingRenderer : public RocketVEXLRenderer {
public:
    bool GenerateTexture(zrui::TextureHandle& handle, const unsigned char* source,
                         const zrui::Vector2i& dimensions) override {
        // The pixels are copied as width * height * 4 bytes, so the tests can look at them after
        // LoadTexture has returned.
        generated.push_back({dimensions, std::vector<unsigned char>(source, source + dimensions.x * dimensions.y * 4)});
        // Taken after the push, so handles count from 1 and differ from the 0 that the tests start
        // with.
        handle = generated.size();
        return true;
    }
    std::vector<std::pair<zrui::Vector2i, std::vector<unsigned char>>> generated;
};

// Installs the two interfaces that LoadTexture relies on, for files and for logging. The
// destructor sets them back to null because they are members, and the library must not keep
// pointers to them once the fixture is gone.
class RocketVEXLRendererTextures : public ::testing::Test {
protected:
    RocketVEXLRendererTextures() {
        zrui::SetSystemInterface(&system);
        zrui::SetFileInterface(&files);
    }
    ~RocketVEXLRendererTextures() override {
        zrui::SetFileInterface(nullptr);
        zrui::SetSystemInterface(nullptr);
    }
    // Builds a 2 x 1 TGA file: offset 2 holds the image type, 12 and 14 the low bytes of width and
    // height, 16 the bits per pixel and 17 the descriptor. The pixel bytes are appended unchecked,
    // so a case can pass fewer than the header promises.
    static std::string tga(int type, int bits, int descriptor, const std::string& pixels) {
        std::string header(18, '\0');
        header[2] = static_cast<char>(type);
        header[12] = 2;
        header[14] = 1;
        header[16] = static_cast<char>(bits);
        header[17] = static_cast<char>(descriptor);
        return header + pixels;
    }

    zrui::testing::TestSystemInterface system;
    zrui::testing::MemoryFileInterface files;
    CapturingRenderer renderer;
};

TEST_F(RocketVEXLRendererTextures, TgaFilesBecomeGeneratedTextures) {
    files.Add("ui/a.tga", tga(2, 32, 0x20, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)));
    zrui::TextureHandle handle = 0;
    zrui::Vector2i size;
    ASSERT_TRUE(renderer.LoadTexture(handle, size, "ui/a.tga"));
    EXPECT_EQ(size, (zrui::Vector2i{2, 1}));
    EXPECT_EQ(handle, 1u);
    ASSERT_EQ(renderer.generated.size(), 1u);
    // The file stores blue, green, red, alpha, and the texture wants red first: 1 2 3 4 becomes 3
    // 2 1 4.
    EXPECT_EQ(renderer.generated[0].second, (std::vector<unsigned char>{3, 2, 1, 4, 7, 6, 5, 8}));
    // LoadTexture has to close the file it opened; the next test asks the same of refused files.
    EXPECT_EQ(files.GetOpenCount(), 0);
}

TEST_F(RocketVEXLRendererTextures, RefusedTgaFilesLogTheReason) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    // A 2 x 1 picture of 32 bits needs 8 pixel bytes, so 7 are one too few. A null message marks a
    // file that is refused without any log entry: one that ends after its header, and one that
    // does not exist.
    const Case cases[] = {
        {"ui/rle.tga", tga(10, 32, 0x20, std::string(8, '\1')), "Only 24/32bit uncompressed TGAs are supported."},
        {"ui/16.tga", tga(2, 16, 0x20, std::string(8, '\1')), "Only 24 and 32bit textures are supported"},
        {"ui/short.tga", tga(2, 32, 0x20, std::string(7, '\1')), "'ui/short.tga' is shorter"},
        {"ui/header.tga", tga(2, 32, 0x20, ""), nullptr},
        {"ui/missing.tga", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with empty content is never added, which makes its file missing.
        if (!c.content.empty()) {
            files.Add(c.name, c.content);
        }
        // Messages of the case before would otherwise satisfy or spoil the checks below.
        system.messages.clear();
        zrui::TextureHandle handle = 0;
        zrui::Vector2i size;
        EXPECT_FALSE(renderer.LoadTexture(handle, size, c.name));
        if (c.message) {
            EXPECT_TRUE(system.Logged(c.message, zrui::Log::LT_ERROR));
        } else {
            EXPECT_TRUE(system.messages.empty());
        }
        EXPECT_EQ(files.GetOpenCount(), 0);
    }
    EXPECT_TRUE(renderer.generated.empty());
}

TEST_F(RocketVEXLRendererTextures, OtherImagesAreTheirWebpFilesAndFailuresDoNotThrow) {
    struct Case {
        const char* source;
        const char* loaded;
    };
    // The failed load logs the name it tried, which shows how the extension is replaced: .png
    // becomes .webp and .jpeg becomes .jwebp. An upper-case .TGA goes this way too, so only the
    // lower-case extension reaches the TGA decoder.
    for (const Case& c : {Case{"ui/images/bg.png", "ui/images/bg.webp"}, Case{"ui/images/bg.TGA", "ui/images/bg.webp"},
                          Case{"ui/images/photo.jpeg", "ui/images/photo.jwebp"}}) {
        SCOPED_TRACE(c.source);
        system.messages.clear();
        zrui::TextureHandle handle = 0;
        zrui::Vector2i size;
        EXPECT_FALSE(renderer.LoadTexture(handle, size, c.source)); // no such file, no window
        EXPECT_TRUE(system.Logged(c.loaded, zrui::Log::LT_ERROR));
    }
}

} // namespace
