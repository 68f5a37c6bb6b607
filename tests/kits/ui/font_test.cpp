#include "UiFixture.h"
#include "zrui/GlyphCoverage.h"
#include "zrui/GlyphLimits.h"

#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

using namespace zrui;

namespace {

// FreeType bitmaps made by hand: every pixel mode and row order the reader must take.
TEST(GlyphCoverage, EveryPixelModeAndRowOrderReadsTopRowFirst) {
    struct Case {
        const char* name;
        unsigned char mode;
        unsigned width, rows;
        int pitch;
        std::vector<unsigned char> bytes; // as laid out in memory
        std::vector<unsigned char> coverage;
    };
    const Case cases[] = {
        // 10 pixels a row take two bytes, padded to four.
        {"mono", FT_PIXEL_MODE_MONO, 10, 2, 4, {0xC0, 0x40, 0xAA, 0xAA, 0x01, 0x80, 0xAA, 0xAA},
         {255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0}},
        // Rows run upward: the last row in memory is the top one.
        {"mono, negative pitch", FT_PIXEL_MODE_MONO, 3, 2, -1, {0x20, 0x80}, {255, 0, 0, 0, 0, 255}},
        {"grey, padded rows", FT_PIXEL_MODE_GRAY, 2, 2, 3, {10, 20, 99, 30, 40, 99}, {10, 20, 30, 40}},
        {"grey, negative pitch", FT_PIXEL_MODE_GRAY, 2, 3, -2, {5, 6, 3, 4, 1, 2}, {1, 2, 3, 4, 5, 6}},
        {"2-bit grey", FT_PIXEL_MODE_GRAY2, 5, 1, 2, {0x1B, 0xC0}, {0, 85, 170, 255, 255}},
        {"4-bit grey", FT_PIXEL_MODE_GRAY4, 3, 1, 2, {0x0F, 0x80}, {0, 255, 136}},
        {"BGRA takes its alpha", FT_PIXEL_MODE_BGRA, 2, 1, 8, {1, 2, 3, 40, 5, 6, 7, 200}, {40, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = c.bytes;
        FT_Bitmap bitmap{};
        bitmap.pixel_mode = c.mode;
        bitmap.width = c.width;
        bitmap.rows = c.rows;
        bitmap.pitch = c.pitch;
        bitmap.num_grays = c.mode == FT_PIXEL_MODE_GRAY ? 256 : 0;
        bitmap.buffer = bytes.data();
        const auto coverage = glyph::Coverage(bitmap);
        ASSERT_TRUE(coverage.has_value());
        EXPECT_EQ(*coverage, c.coverage);
    }
    // Sub-pixel rows are not coverage: refused, and named for the message.
    unsigned char lcd[6] = {};
    FT_Bitmap bitmap{};
    bitmap.pixel_mode = FT_PIXEL_MODE_LCD;
    bitmap.width = 6;
    bitmap.rows = 1;
    bitmap.pitch = 6;
    bitmap.buffer = lcd;
    EXPECT_FALSE(glyph::Coverage(bitmap).has_value());
    EXPECT_STREQ(glyph::PixelModeName(FT_PIXEL_MODE_LCD), "LCD");
}

class BitmapFontTest : public UiFixture {
protected:
    // The glyphs drawn, as '#' where their atlas texel is covered, cropped to the ink.
    std::vector<String> Picture() const {
        struct Ink {
            int x, y;
        };
        std::vector<Ink> ink;
        for (const auto& call : render.calls) {
            using Call = zrui::testing::RecordingRenderInterface::Call;
            if (call.kind != Call::GEOMETRY || !render.pixels.count(call.texture))
                continue;
            const std::vector<unsigned char>& atlas = render.pixels.at(call.texture);
            const Vector2i size = render.textures.at(call.texture).second;
            for (std::size_t q = 0; q + 3 < call.vertices.size(); q += 4) {
                const Vertex& tl = call.vertices[q];
                const Vertex& br = call.vertices[q + 2];
                const int u0 = static_cast<int>(std::lround(tl.tex_coord.x * static_cast<float>(size.x)));
                const int v0 = static_cast<int>(std::lround(tl.tex_coord.y * static_cast<float>(size.y)));
                const int w = static_cast<int>(std::lround(br.position.x - tl.position.x));
                const int h = static_cast<int>(std::lround(br.position.y - tl.position.y));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (atlas[static_cast<std::size_t>(((v0 + y) * size.x + u0 + x) * 4 + 3)] > 127)
                            ink.push_back({static_cast<int>(std::lround(tl.position.x + call.translation.x)) + x,
                                           static_cast<int>(std::lround(tl.position.y + call.translation.y)) + y});
            }
        }
        if (ink.empty())
            return {};
        const auto [left, right] = std::minmax_element(ink.begin(), ink.end(), [](Ink a, Ink b) { return a.x < b.x; });
        const auto [top, bottom] = std::minmax_element(ink.begin(), ink.end(), [](Ink a, Ink b) { return a.y < b.y; });
        std::vector<String> picture(static_cast<std::size_t>(bottom->y - top->y + 1),
                                    String(static_cast<std::size_t>(right->x - left->x + 1), '.'));
        for (const Ink& i : ink)
            picture[static_cast<std::size_t>(i.y - top->y)][static_cast<std::size_t>(i.x - left->x)] = '#';
        return picture;
    }
};

// A 1-bit bitmap font saved under the game's font name: its rows are whole bytes of 8 pixels
// (two for "W"), not a byte a pixel. Its text lays out at the strike's advances and draws
// pixel for pixel, also at a size the font was not drawn at (its one strike stands in).
TEST_F(BitmapFontTest, ABitmapFontsTextIsLaidOutAndDrawnPixelForPixel) {
    std::ifstream in(ZR_TEST_FIXTURE_DIR "/fonts/pixel.bdf", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream data;
    data << in.rdbuf();
    files.Add("font/Catamaran-Regular.ttf", data.str());
    ASSERT_TRUE(FontDatabase::LoadFontFace("font/Catamaran-Regular.ttf"));
    const std::vector<String> expected = {
        "#...#.#.......#.......#",
        "#...#.#.......#.......#",
        "#...#.#...#...#.#...#.#",
        "#####.#...#...#.#...#.#",
        "#...#.#..#.#..#.#...#.#",
        "#...#.#.#...#.#..####..",
        "#...#..#.....#......#.#",
        "................####...",
    };
    for (const char* size : {"8px", "20px"}) {
        SCOPED_TRACE(size);
        ElementDocument* doc = LoadBody("<span id='t'>HWy!</span>",
                                        String("span { display: inline-block; font-family: Pixel; font-size: ") +
                                            size + "; }");
        render.Clear();
        context->Update();
        context->Render();
        EXPECT_FLOAT_EQ(doc->GetElementById("t")->GetOffsetWidth(), 6 + 10 + 6 + 3);
        EXPECT_EQ(Picture(), expected);
        EXPECT_TRUE(system.messages.empty());
        context->UnloadDocument(doc);
        context->Update();
    }
}

// Whatever a font's tables or glyphs claim, FreeType gets no more than kMaxAllocation at once.
TEST(GlyphLimits, ABoundedLibraryRefusesLargeAllocationsAndGrowsBlocksInPlace) {
    FT_Library library = nullptr;
    ASSERT_EQ(glyph::NewBoundedLibrary(&library), 0);
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 28), 0);
    EXPECT_EQ(glyph::LoadGlyph(face, FT_Get_Char_Index(face, 'W'), FT_LOAD_RENDER), glyph::GlyphLoad::Loaded);
    EXPECT_GT(face->glyph->bitmap.rows, 10u);
    FT_Memory memory = face->memory;
    EXPECT_EQ(memory->alloc(memory, static_cast<long>(glyph::kMaxAllocation) + 1), nullptr);
    void* block = memory->alloc(memory, 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memory->realloc(memory, 1024, 1L << 31, block), nullptr) << "the block stays";
    memory->free(memory, block);

    // FreeType grows an outline a few points at a time: a block grown by 8 bytes at a time
    // to 1 MB moves a few times only, keeping its bytes, and a shrink leaves it where it is.
    long size = 8;
    auto* grown = static_cast<unsigned char*>(memory->alloc(memory, size));
    ASSERT_NE(grown, nullptr);
    grown[0] = 1;
    int moves = 0;
    for (; size < (1L << 20); size += 8) {
        auto* next = static_cast<unsigned char*>(memory->realloc(memory, size, size + 8, grown));
        ASSERT_NE(next, nullptr);
        moves += next != grown;
        grown = next;
        grown[size] = static_cast<unsigned char>(size / 8 % 251);
    }
    EXPECT_LE(moves, 20);
    EXPECT_EQ(grown[0], 1);
    for (long at = 8; at < size; at += 8)
        ASSERT_EQ(grown[at], static_cast<unsigned char>(at / 8 % 251)) << at;
    EXPECT_EQ(memory->realloc(memory, size, 64, grown), grown);
    memory->free(memory, grown);
    FT_Done_Face(face);
    FT_Done_Library(library);
}

// Fonts of a few hundred bytes whose glyphs claim sizes far beyond any text (made by
// fixtures/fonts/make_hostile_fonts.py): an embedded PNG of 20000 x 20000 pixels, and a
// square 287 ems high as a TrueType and as a CFF outline. At the game's sizes their text lays
// out and draws nothing, and each file is told of once, naming the bound and the size it was
// found for: the bitmap font's one strike of 16 pixels stands in for every size.
TEST_F(UiFixture, GlyphsFarLargerThanAnyTextAreDrawnAsNothingWithOneWarning) {
    struct Font {
        const char* name;
        const char* family;
        const char* bound;
    };
    const Font fonts[] = {{"bitmap_20000.ttf", "Huge Bitmap", "larger than 64 pixels at 16 px"},
                          {"em16_8000px.ttf", "Huge Outline", "larger than 112 pixels at 28 px"},
                          {"em16_8000px.otf", "Huge CFF", "larger than 112 pixels at 28 px"}};
    for (const auto& [name, family, bound] : fonts) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(ZR_TEST_FIXTURE_DIR "/fonts/") + name, std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream data;
        data << in.rdbuf();
        const String path = String("font/") + name;
        files.Add(path, data.str());
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        ElementDocument* doc = LoadBody("<p class='a'>Start Options</p><p class='b'>Credits</p><p>Exit 123</p>",
                                        String("p { font-family: '") + family +
                                            "'; font-size: 20px; } .a { font-size: 28px; } .b { font-size: 44px; }");
        ASSERT_NE(doc, nullptr);
        render.Clear();
        system.messages.clear();
        context->Update();
        context->Render();
        EXPECT_TRUE(render.GlyphQuads().empty());
        EXPECT_EQ(render.Count(zrui::testing::RecordingRenderInterface::Call::GENERATE_TEXTURE), 0);
        ASSERT_EQ(system.messages.size(), 1u);
        EXPECT_EQ(system.messages[0].first, Log::LT_WARNING);
        const String& message = system.messages[0].second;
        EXPECT_NE(message.find(path), String::npos) << message;
        EXPECT_NE(message.find(bound), String::npos) << message;
        context->UnloadDocument(doc);
        context->Update();
    }
}

// A started kit whose one face is the system's DejaVu Sans, as "font/DejaVuSans.ttf".
class DejaVuFontTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream data;
        data << in.rdbuf();
        files.Add("font/DejaVuSans.ttf", data.str());
        ASSERT_TRUE(FontDatabase::LoadFontFace("font/DejaVuSans.ttf"));
    }
};

// Glyphs near the largest drawn fill several atlas pages, none larger than a texture of
// 1026 x 2048 (whatever the number of glyphs, no page's size overflows), and each is drawn.
TEST_F(DejaVuFontTest, ManyLargeGlyphsGoOnBoundedAtlasPages) {
    const String letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    LoadBody("<p>" + letters + "</p>", "p { font-size: 300px; width: 20000px; }");
    context->Update();
    context->Render();
    const auto quads = render.GlyphQuads();
    EXPECT_EQ(quads.size(), letters.size());
    std::set<TextureHandle> pages;
    for (const auto& quad : quads) {
        pages.insert(quad.texture);
        EXPECT_GT(quad.bottom - quad.top, 150.0f);
    }
    EXPECT_GE(pages.size(), 2u);
    for (const TextureHandle page : pages) {
        const Vector2i size = render.textures.at(page).second;
        EXPECT_LE(size.x, 1026);
        EXPECT_LE(size.y, 2048);
    }
    EXPECT_TRUE(system.messages.empty());
}

// Glyphs near the largest drawn, more than 16 MB of atlas at one size: those beyond it draw
// nothing, with one warning naming the file and the budget, over several packings; the same
// text at another size has a budget of its own and draws whole.
TEST_F(DejaVuFontTest, AFaceAtOneSizeTakesAtMost16MBOfAtlas) {
    const String letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const auto atlas_bytes = [&] {
        std::size_t bytes = 0;
        for (const auto& [handle, texture] : render.textures)
            if (texture.first.empty())
                bytes += static_cast<std::size_t>(texture.second.x) * static_cast<std::size_t>(texture.second.y) * 4;
        return bytes;
    };
    const auto count_quads = [&](float low, float high) {
        const auto quads = render.GlyphQuads();
        return std::count_if(quads.begin(), quads.end(), [&](const auto& q) {
            return q.bottom - q.top >= low && q.bottom - q.top < high;
        });
    };
    LoadBody("<p class='big'>" + letters + "</p><p>" + letters + "</p>",
             "p { font-size: 28px; width: 100000px; } .big { font-size: 600px; }");
    context->Update();
    context->Render();
    const std::size_t first = atlas_bytes();
    EXPECT_LE(first, 16u << 20);
    EXPECT_GT(first, 8u << 20) << "the budget is used";
    const auto drawn = count_quads(100, 2000);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, static_cast<long>(letters.size()));
    EXPECT_EQ(count_quads(5, 40), static_cast<long>(letters.size()));
    ASSERT_EQ(system.messages.size(), 1u);
    const String& message = system.messages[0].second;
    EXPECT_NE(message.find("font/DejaVuSans.ttf"), String::npos) << message;
    EXPECT_NE(message.find("beyond 16 MB of atlas pages at 600 px"), String::npos) << message;

    // More glyphs at that size later: packed on their own, within what is left.
    LoadBody("<p>0123456789</p>", "p { font-size: 600px; width: 100000px; }");
    context->Update();
    context->Render();
    EXPECT_LE(atlas_bytes(), 16u << 20);
    EXPECT_EQ(system.messages.size(), 1u);
}

} // namespace
