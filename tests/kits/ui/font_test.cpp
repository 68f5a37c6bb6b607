#include "FontProvider.h"
#include "GlyphWorker.h"
#include "UiFixture.h"
#include "WorkCount.h"
#include "zrui/GlyphCoverage.h"
#include "zrui/GlyphLimits.h"

#include FT_MODULE_H

#include <malloc.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZR_TEST_ASAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define ZR_TEST_ASAN 1
#endif
#if ZR_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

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

// A glyph as drawn: its quad's top left, size, and the coverage of its atlas pixels.
struct DrawnGlyph {
    float x, y;
    std::size_t width, height;
    std::vector<unsigned char> coverage;
};

// The glyphs drawn, in drawing order.
std::vector<DrawnGlyph> DrawnGlyphs(const zrui::testing::RecordingRenderInterface& render) {
    using Call = zrui::testing::RecordingRenderInterface::Call;
    std::vector<DrawnGlyph> drawn;
    for (const auto& call : render.calls) {
        if (call.kind != Call::GEOMETRY || !render.pixels.count(call.texture))
            continue;
        const std::vector<unsigned char>& page = render.pixels.at(call.texture);
        const Vector2i size = render.textures.at(call.texture).second;
        for (std::size_t q = 0; q + 3 < call.vertices.size(); q += 4) {
            const Vertex& tl = call.vertices[q];
            const Vertex& br = call.vertices[q + 2];
            const auto u0 = static_cast<std::size_t>(std::lround(tl.tex_coord.x * static_cast<float>(size.x)));
            const auto v0 = static_cast<std::size_t>(std::lround(tl.tex_coord.y * static_cast<float>(size.y)));
            DrawnGlyph glyph{tl.position.x + call.translation.x, tl.position.y + call.translation.y,
                             static_cast<std::size_t>(std::lround(br.position.x - tl.position.x)),
                             static_cast<std::size_t>(std::lround(br.position.y - tl.position.y)),
                             {}};
            for (std::size_t y = 0; y < glyph.height; ++y)
                for (std::size_t x = 0; x < glyph.width; ++x)
                    glyph.coverage.push_back(page[((v0 + y) * static_cast<std::size_t>(size.x) + u0 + x) * 4 + 3]);
            drawn.push_back(std::move(glyph));
        }
    }
    return drawn;
}

class BitmapFontTest : public UiFixture {
protected:
    // The glyphs drawn, as '#' where their atlas texel is covered, cropped to the ink.
    std::vector<String> Picture() const {
        struct Ink {
            int x, y;
        };
        std::vector<Ink> ink;
        for (const DrawnGlyph& glyph : DrawnGlyphs(render))
            for (std::size_t y = 0; y < glyph.height; ++y)
                for (std::size_t x = 0; x < glyph.width; ++x)
                    if (glyph.coverage[y * glyph.width + x] > 127)
                        ink.push_back({static_cast<int>(std::lround(glyph.x)) + static_cast<int>(x),
                                       static_cast<int>(std::lround(glyph.y)) + static_cast<int>(y)});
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

// With a bound, a block beyond the most FreeType may take at once is refused as one beyond the
// bound is, and counted, so that what asked for it is told of; a library given up in the
// middle of a call has its every block back, without FreeType.
TEST(GlyphLimits, ABoundCountsEveryRefusalAndGivesBackEveryBlock) {
    glyph::MemoryBound bound;
    bound.limit = 1u << 20;
    FT_Library library = nullptr;
    ASSERT_EQ(glyph::NewBoundedLibrary(&library, &bound), 0);
    FT_Memory memory = &bound.memory;
    const auto beyond = static_cast<long>(glyph::kMaxAllocation) + 1;
    EXPECT_EQ(memory->alloc(memory, beyond), nullptr);
    void* block = memory->alloc(memory, 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memory->realloc(memory, 1024, beyond, block), nullptr);
    EXPECT_EQ(memory->alloc(memory, 2L << 20), nullptr);
    EXPECT_EQ(bound.refusals, 3u);
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(memory->alloc(memory, 100 + i), nullptr);
    EXPECT_GT(bound.freetype, 100u * 100);
    glyph::ReleaseAll(bound); // the library's own blocks too: the sanitizer tells of any left
    EXPECT_EQ(bound.freetype, 0u);
    EXPECT_EQ(bound.blocks, nullptr);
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

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

const std::string kRegressions = ZR_TEST_FIXTURE_DIR "/../fuzz/regressions/ui_font/";

String Utf8(char32_t c) {
    String out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The shipped font's first 300 characters, each first met in a string of its own, a few
// strings a frame as the game's text may come, at the game's sizes (20, 28, 44 px) and
// beyond: every glyph with ink gets its place in the atlas and draws exactly as FreeType
// renders it unhinted, also after later glyphs were added to its page; drawn again, none is
// loaded again.
TEST_F(UiFixture, EveryGlyphOfRealTextDrawsAsFreeTypeRendersIt) {
    const std::string bytes = FileBytes(ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf");
    ASSERT_FALSE(bytes.empty());
    files.Add("font/Catamaran-Regular.ttf", bytes);
    ASSERT_TRUE(FontDatabase::LoadFontFace("font/Catamaran-Regular.ttf"));
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
    std::vector<char32_t> characters;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0 && characters.size() < 300;
         c = FT_Get_Next_Char(face, c, &index))
        if (c > 0x20 && c != 0xA0)
            characters.push_back(static_cast<char32_t>(c));
    ASSERT_EQ(characters.size(), 300u);
    constexpr std::size_t kPerFrame = 30;
    const auto strings = [&](std::size_t first) {
        String body;
        for (std::size_t i = first; i < first + kPerFrame; ++i) {
            const char32_t c = characters[i];
            body += "<span>" + (c == '<' ? String("&lt;") : c == '&' ? String("&amp;") : Utf8(c)) + "</span>";
        }
        return body;
    };

    for (const int pixels : {16, 20, 28, 44, 48, 96}) {
        SCOPED_TRACE(std::to_string(pixels) + " px");
        const String style = "span { display: inline-block; margin-right: 4px; font-size: " + std::to_string(pixels) +
                             "px; } body { width: 1280px; }";
        // What FreeType renders for each character: empty for a blank one.
        ASSERT_EQ(FT_Set_Char_Size(face, 0, pixels * 64, 72, 72), 0);
        std::vector<std::vector<unsigned char>> expected;
        for (const char32_t c : characters) {
            ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT), 0);
            expected.push_back(glyph::Coverage(face->glyph->bitmap).value());
        }
        for (std::size_t first = 0; first < characters.size(); first += kPerFrame) {
            ElementDocument* doc = LoadBody(strings(first), style);
            context->Update();
            context->Render();
            context->UnloadDocument(doc);
            context->Update();
        }
        const std::size_t loads = zrui::testing::GlyphsLoaded();
        std::size_t drawn = 0, inked = 0;
        for (std::size_t first = 0; first < characters.size(); first += kPerFrame) {
            ElementDocument* doc = LoadBody(strings(first), style);
            render.Clear();
            context->Update();
            context->Render();
            std::vector<std::size_t> with_ink;
            for (std::size_t i = first; i < first + kPerFrame; ++i)
                if (!expected[i].empty())
                    with_ink.push_back(i);
            inked += with_ink.size();
            const std::vector<DrawnGlyph> shown = DrawnGlyphs(render);
            ASSERT_EQ(shown.size(), with_ink.size());
            for (std::size_t i = 0; i < shown.size(); ++i) {
                SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned long>(characters[with_ink[i]])));
                EXPECT_EQ(shown[i].coverage, expected[with_ink[i]]);
                ++drawn;
            }
            context->UnloadDocument(doc);
            context->Update();
        }
        EXPECT_EQ(drawn, inked);
        EXPECT_GT(inked, 290u);
        EXPECT_EQ(zrui::testing::GlyphsLoaded(), loads);
    }
    EXPECT_TRUE(system.messages.empty());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Text in 30 sizes of two fonts made to cost far more than real text at every size (made by
// fixtures/fonts/make_hostile_fonts.py): 900 squares each 3.98 ems wide, whose atlas grows
// with every size, and a control value table of 2,000,000 entries, which FreeType would copy
// for every size it hints at (16 MB each). Each file holds at most 32 MB, its atlas pages and
// FreeType's memory for it together, whatever the number of sizes; what lies beyond draws as
// nothing, told once a file, naming it and the bound. Glyphs are not hinted, so the table is
// never copied, and every size of the second draws.
TEST_F(UiFixture, AFontFileHoldsAtMost32MBAcrossAllItsSizes) {
    struct Font {
        const char* name;
        const char* family;
        String text;
        bool reaches_bound;
    };
    String squares;
    for (char32_t c = 0xA1; c < 0xA1 + 300; ++c)
        squares += Utf8(c);
    const Font fonts[] = {{"squares_398em.ttf", "Squares", squares, true},
                          {"cvt_2000000.ttf", "Long CVT", "ABC", false}};
    constexpr std::size_t kBound = 32u << 20;
    for (const auto& [name, family, text, reaches_bound] : fonts) {
        SCOPED_TRACE(name);
        const String path = String("font/") + name;
        const std::string folder = std::string(name) == "cvt_2000000.ttf" ? ZR_UNPACKED_FONT_DIR "/" : kRegressions;
        files.Add(path, FileBytes(folder + name));
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        String body;
        for (int size = 20; size < 80; size += 2)
            body += "<p style='font-size: " + std::to_string(size) + "px'>" + text + "</p>";
        system.messages.clear();
        render.Clear();
        ElementDocument* doc = LoadBody(body, String("p { width: 100000px; font-family: ") + family + "; }");
        context->Update();
        context->Render();
        const std::size_t held = zrui::testing::FontBytesHeld(path);
        EXPECT_LE(held, kBound);
        EXPECT_FALSE(render.GlyphQuads().empty()) << "the sizes within the bound draw";
        std::size_t textures = 0;
        for (const auto& [handle, texture] : render.textures)
            if (texture.first.empty())
                textures += static_cast<std::size_t>(texture.second.x) * static_cast<std::size_t>(texture.second.y) * 4;
        EXPECT_LE(textures, kBound);
        if (!reaches_bound) {
            EXPECT_LT(held, kBound / 2);
            EXPECT_TRUE(system.messages.empty());
            context->UnloadDocument(doc);
            context->Update();
            continue;
        }
        EXPECT_GT(held, kBound / 2) << "the bound is reached";
        ASSERT_EQ(system.messages.size(), 1u);
        EXPECT_EQ(system.messages[0].first, Log::LT_WARNING);
        const String& message = system.messages[0].second;
        EXPECT_NE(message.find("font face '" + path + "': glyphs beyond 32 MB of font memory at "), String::npos)
            << message;
        context->UnloadDocument(doc);
        context->Update();
    }
}

// Fonts whose every printable ASCII character shows one glyph: far larger than any text
// (loaded for its outline alone) or one FreeType fails to load at once. At each size the
// glyph is loaded, or fails to, once, whatever the number of characters showing it and of
// strings drawn.
TEST_F(UiFixture, AGlyphIsLoadedOnceASizeHoweverManyCharactersShowIt) {
    String ascii;
    for (char c = '!'; c <= '~'; ++c)
        ascii += c == '<' ? String("&lt;") : c == '&' ? String("&amp;") : String(1, c);
    const std::pair<const char*, const char*> fonts[] = {{"em16_8000px.ttf", "Huge Outline"},
                                                         {"broken_glyph.otf", "Broken Glyph"}};
    for (const auto& [name, family] : fonts) {
        SCOPED_TRACE(name);
        const String path = String("font/") + name;
        files.Add(path, FileBytes(kRegressions + name));
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        const std::size_t before = zrui::testing::GlyphsLoaded();
        for (int copy = 0; copy < 2; ++copy) {
            ElementDocument* doc = LoadBody("<p class='a'>" + ascii + "</p><p class='b'>" + ascii + "</p><p>" + ascii +
                                                "</p>",
                                            String("p { font-size: 20px; font-family: ") + family +
                                                "; } .a { font-size: 28px; } .b { font-size: 44px; }");
            context->Update();
            context->Render();
            context->UnloadDocument(doc);
            context->Update();
        }
        EXPECT_EQ(zrui::testing::GlyphsLoaded() - before, 3u);
    }
}

// A menu of 700 characters, seven times each of 100 (printable ASCII and six more), as RML.
String Menu(char32_t first_beyond_ascii) {
    String once;
    for (char c = '!'; c <= '~'; ++c)
        once += c == '<' ? String("&lt;") : c == '&' ? String("&amp;") : String(1, c);
    for (char32_t c = first_beyond_ascii; c < first_beyond_ascii + 6; ++c)
        once += Utf8(c);
    String menu;
    for (int copy = 0; copy < 7; ++copy)
        menu += once;
    return menu;
}

// Paragraphs of text at each size, in one document.
String AtSizes(const String& text, std::initializer_list<int> sizes) {
    String body;
    for (const int size : sizes)
        body += "<p style='font-size: " + std::to_string(size) + "px'>" + text + "</p>";
    return body;
}

constexpr std::uint64_t kWorkBound = std::uint64_t{4} << 30;

// The largest first: text of costly outlines reaches the outline work's bound within a few
// glyphs of the first size.
constexpr auto kMenuSizes = {123, 112, 101, 90, 79, 68, 57, 46, 35, 24};

// A font of 8 KB (made by fixtures/fonts/make_hostile_fonts.py) whose 100 glyphs each call a
// subroutine of a 1,000-point zigzag 8 times: its menu in ten sizes would cost some 14 times
// the outline work a file may cost. The work stops at the bound, within the first size, and
// what lies beyond draws as nothing, told once. Real text of real fonts in the same sizes
// costs a fraction of the bound. The zigzags are a unit high, cheap to render, so that the
// bound is reached within tens of milliseconds of loads even in the sanitizer build, far
// from the file's second of processor time: which bound ends the work does not depend on the
// machine's speed.
TEST_F(UiFixture, AFontFileCostsAtMostItsBoundOfGlyphWork) {
    const String path = "font/costly.otf";
    files.Add(path, FileBytes(kRegressions + "dense_100_glyphs_8000_points.otf"));
    ASSERT_TRUE(FontDatabase::LoadFontFace(path));
    const std::size_t before = zrui::testing::GlyphsLoaded();
    LoadBody(AtSizes(Menu(0xA1), kMenuSizes), "p { width: 1200px; font-family: 'Dense Glyphs'; }");
    context->Update();
    context->Render();
    EXPECT_LT(zrui::testing::GlyphsLoaded() - before, 100u) << "the first size's glyphs reach the bound";
    // Beyond the bound by at most one glyph's decoding, which the bound's check follows.
    EXPECT_GT(zrui::testing::FontWorkDone(path), kWorkBound * 9 / 10);
    EXPECT_LE(zrui::testing::FontWorkDone(path), kWorkBound + 64u * 1024 * 1024);
    EXPECT_FALSE(render.GlyphQuads().empty()) << "the glyphs within the bound draw";
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].first, Log::LT_WARNING);
    EXPECT_EQ(system.messages[0].second, "font face '" + path +
                                             "': glyphs beyond 4 G points x pixels squared of outline work at 123 px "
                                             "are not drawn");
}

// Text at each size in one line, each size a span of its own.
String InLine(const String& text, std::initializer_list<int> sizes) {
    String line;
    for (const int size : sizes)
        line += "<span style='font-size: " + std::to_string(size) + "px'>" + text + "</span>";
    return "<p>" + line + "</p>";
}

constexpr std::chrono::seconds kTimeBound{1};

// Fonts whose glyphs cost FreeType far more than their outlines tell (made by
// fixtures/fonts/make_hostile_fonts.py). 100 glyphs that each call a subroutine 180 times
// that calls one 180 times that calls one 180 times: some 5.8 million calls a glyph, a
// tenth of a second, and over a minute for the menu at ten sizes. Glyph loads of the file
// stop within its second of processor time, the load under way cut short; the glyphs not
// loaded draw as nothing, told once. A composite of 1,000 composites of 1,000 composites of
// 1,000 glyphs: FreeType asks for a block larger than it may take at once within a fraction
// of that second, and the glyph draws as nothing, told so. Whichever bound ends the work, the points
// one included, the glyphs not drawn keep their advance, so that the text after them stays
// in its place.
TEST_F(UiFixture, AFontFileCostsAtMostASecondOfGlyphLoadsWhateverItsGlyphsDo) {
    files.Add("font/plain.ttf", FileBytes(ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf"));
    ASSERT_TRUE(FontDatabase::LoadFontFace("font/plain.ttf"));
    struct Font {
        const char* name;
        const char* family;
        const char* told; // after "font face '<path>': glyphs "
    };
    const Font fonts[] = {{"nested_subroutines.otf", "Costly Calls",
                           "beyond 1 s of processor time spent loading glyphs at "},
                          {"nested_composites.ttf", "Costly Composites",
                           "needing a block of more than 16 MB of font memory at 123 px"},
                          {"dense_100_glyphs_8000_points.otf", "Dense Glyphs",
                           "beyond 4 G points x pixels squared of outline work at 123 px"}};
    for (const auto& [name, family, told] : fonts) {
        SCOPED_TRACE(name);
        const String path = String("font/") + name;
        files.Add(path, FileBytes(kRegressions + name));
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        system.messages.clear();
        const std::size_t before = zrui::testing::GlyphsLoaded();
        const String style = String("body { width: 1200px; font-family: '") + family +
                             "'; font-size: 24px; } .plain { font-family: 'DejaVu Sans'; }";
        ElementDocument* menu = LoadBody(AtSizes(Menu(0xA1), kMenuSizes), style);
        context->Update();
        context->Render();
        EXPECT_LE(zrui::testing::FontTimeSpent(path), 3 * kTimeBound);
        // Far fewer than the glyphs of one size: the work stops early in the text.
        EXPECT_LT(zrui::testing::GlyphsLoaded() - before, 100u);
        ASSERT_EQ(system.messages.size(), 1u);
        EXPECT_EQ(system.messages[0].second.rfind("font face '" + path + "': glyphs " + told, 0), 0u)
            << system.messages[0].second;
        context->UnloadDocument(menu);
        // A plain X after three of the font's glyphs of 0.6 em, the menu's last ASCII ones, which
        // the work did not reach: the X is drawn last.
        render.Clear();
        ElementDocument* line = LoadBody("<p><span>|}~</span><span class='plain'>X</span></p>", style);
        context->Update();
        context->Render();
        const auto quads = render.GlyphQuads();
        ASSERT_FALSE(quads.empty());
        EXPECT_GT(quads.back().left, 3 * 0.6f * 24 - 2);
        context->UnloadDocument(line);
        context->Update();
    }
}

// A TrueType font whose one glyph of 30,000 points runs a hinting program of some 960,000
// instructions, each walking all its points (made by fixtures/fonts/make_hostile_fonts.py):
// half a minute of FreeType's work at every size when hinted. Glyphs are loaded unhinted:
// text at ten sizes draws in full, told nothing.
TEST_F(UiFixture, AFontsHintingProgramIsNotRun) {
    const String path = "font/program.ttf";
    files.Add(path, FileBytes(kRegressions + "glyph_program.ttf"));
    ASSERT_TRUE(FontDatabase::LoadFontFace(path));
    const std::size_t before = zrui::testing::GlyphsLoaded();
    LoadBody(InLine("AB", {24, 35, 46, 57, 68, 79, 90, 101, 112, 123}),
             "p { width: 1200px; font-family: 'Costly Program'; }");
    context->Update();
    context->Render();
    EXPECT_EQ(zrui::testing::GlyphsLoaded() - before, 10u);
    EXPECT_EQ(render.GlyphQuads().size(), 20u);
    EXPECT_TRUE(system.messages.empty());
}

// A font without a character map draws each code as the glyph of that index, and codes past
// its glyphs fail to load, at once. Such failures cost what they took: after hundreds of them
// at each size, the glyphs that load all draw, told nothing.
TEST_F(UiFixture, FailedGlyphLoadsCostWhatTheyTook) {
    std::string bytes = FileBytes(ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf");
    // Neither the map nor the glyph names FreeType would make one from.
    for (const char* table : {"cmap", "post"}) {
        const std::size_t tag = bytes.find(table);
        ASSERT_LT(tag, 12u + 16u * 64u) << "in the table directory";
        bytes[tag] = 'x';
    }
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                 static_cast<FT_Long>(bytes.size()), 0, &face),
              0);
    ASSERT_EQ(face->charmap, nullptr);
    ASSERT_LT(face->num_glyphs, 0x4E00);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 28 * 64, 72, 72), 0);
    std::size_t inked = 0;
    for (FT_UInt index = 'A'; index <= 'Z'; ++index) {
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        inked += face->glyph->bitmap.width > 0 && face->glyph->bitmap.rows > 0;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    ASSERT_GT(inked, 20u);

    files.Add("font/unmapped.ttf", bytes);
    ASSERT_TRUE(FontDatabase::LoadFontFace("font/unmapped.ttf"));
    String text;
    for (char32_t c = 0x4E00; c < 0x4E00 + 300; ++c)
        text += Utf8(c);
    text += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    LoadBody(AtSizes(text, {16, 28, 48}), "p { width: 1200px; }");
    context->Update();
    context->Render();
    EXPECT_EQ(render.GlyphQuads().size(), 3 * inked);
    EXPECT_TRUE(system.messages.empty());
}

// The game's menu in the shipped font, and in a font of more points a glyph, at sizes up to
// the largest: all drawn, for a sixteenth of the bound.
TEST_F(UiFixture, RealTextCostsAFractionOfTheBoundOfGlyphWork) {
    struct Font {
        std::string file;
        const char* family;
        char32_t first_beyond_ascii; // the menu's six characters beyond ASCII
    };
    const Font fonts[] = {{ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf", "DejaVu Sans", 0xC0},
                          {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", "Liberation Serif",
                           0x141}};
    for (const auto& [file, family, first] : fonts) {
        SCOPED_TRACE(file);
        const std::string bytes = FileBytes(file);
        ASSERT_FALSE(bytes.empty());
        const String path = "font/" + file.substr(file.rfind('/') + 1);
        files.Add(path, bytes);
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        render.Clear();
        ElementDocument* doc = LoadBody(AtSizes(Menu(first), {16, 20, 24, 28, 36, 44, 48, 64, 96, 123}),
                                        String("p { width: 1200px; font-family: ") + family + "; }");
        context->Update();
        context->Render();
        EXPECT_EQ(render.GlyphQuads().size(), 7000u);
        EXPECT_LT(zrui::testing::FontWorkDone(path), kWorkBound / 16);
        EXPECT_TRUE(system.messages.empty());
        context->UnloadDocument(doc);
        context->Update();
    }
}

// A quit that comes in during a layout: the glyphs not loaded by then are not loaded, so the
// layout ends at once, nor kept as drawing nothing, so that a quit taken back leaves the
// text to draw in full.
TEST_F(UiFixture, AQuitDuringALayoutLoadsNoMoreGlyphs) {
    files.Add("font/costly.otf", FileBytes(kRegressions + "nested_subroutines.otf"));
    ASSERT_TRUE(FontDatabase::LoadFontFace("font/costly.otf"));
    const String style = "p { width: 1200px; font-family: 'Costly Calls'; }";
    const std::size_t before = zrui::testing::GlyphsLoaded();
    const std::size_t cut_before = zrui::testing::GlyphLoadsCut();
    // From within the first load, a tenth of a second long: it is cut short.
    system.quitting = [&] { return zrui::testing::GlyphsLoaded() - before >= 1; };
    ElementDocument* doc = LoadBody(AtSizes(Menu(0xA1), {24, 35, 46}), style);
    context->Update();
    EXPECT_EQ(zrui::testing::GlyphsLoaded() - before, 1u);
    EXPECT_EQ(zrui::testing::GlyphLoadsCut() - cut_before, 1u);
    system.quitting = nullptr;
    context->UnloadDocument(doc);
    context->Update();
    render.Clear();
    LoadBody(AtSizes("AB", {24}), style);
    context->Update();
    context->Render();
    EXPECT_EQ(render.GlyphQuads().size(), 2u);
    EXPECT_TRUE(system.messages.empty());
}

// A job that never ends of itself (as a glyph load may not within its time) is cut short
// part-way when its time runs out, at a cancellation point its loop reaches, and runs no
// more; the worker then takes the next job.
TEST(GlyphWorker, AJobPastItsTimeIsCutShortPartWay) {
    using detail::GlyphWorker;
    GlyphWorker worker;
    std::atomic<std::uint64_t> steps{0};
    const GlyphWorker::Result ran = worker.Run(
        [&] {
            for (;;) {
                pthread_testcancel();
                steps.fetch_add(1, std::memory_order_relaxed);
            }
        },
        std::chrono::milliseconds(50), nullptr);
    EXPECT_EQ(ran.outcome, GlyphWorker::Outcome::OutOfTime);
    EXPECT_GE(ran.used, std::chrono::milliseconds(50));
    const std::uint64_t at_cut = steps;
    EXPECT_GT(at_cut, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(steps, at_cut) << "the job runs on";
    bool next = false;
    EXPECT_EQ(worker.Run([&] { next = true; }, std::chrono::milliseconds(50), nullptr).outcome,
              GlyphWorker::Outcome::Done);
    EXPECT_TRUE(next);
}

// Fonts of embedded bitmaps alone (made by fixtures/fonts/make_strike_fonts.py): plain
// strikes of 1, 2, 4 and 8 bits a pixel placed in every way the tables have, and PNG pictures
// of every colour type, also packed as WOFF. At each strike's size the kit, which reads them
// itself, draws each glyph as FreeType reads it: the same pixels (a picture's alpha), in the
// same place.
TEST_F(UiFixture, EmbeddedBitmapsDrawAsFreeTypeReadsThem) {
    struct Font {
        const char* name;
        const char* family;
        std::vector<int> sizes; // its strikes'
    };
    const Font fonts[] = {{"plain_strikes.ttf", "Plain Strikes", {12, 20, 28, 36}},
                          {"picture_strikes.ttf", "Picture Strikes", {24}},
                          {"picture_strikes.woff", "Picture Strikes WOFF", {24}}};
    const String letters = "ABCDEFGHI";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& [name, family, sizes] : fonts) {
        const std::string bytes = FileBytes(std::string(ZR_TEST_FIXTURE_DIR "/fonts/") + name);
        const String path = String("font/") + name;
        files.Add(path, bytes);
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face),
                  0);
        for (const int size : sizes) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(size) + " px");
            ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
            render.Clear();
            ElementDocument* doc = LoadBody("<p>" + letters + "</p>", String("p { font-family: '") + family +
                                                                         "'; font-size: " + std::to_string(size) +
                                                                         "px; }");
            context->Update();
            context->Render();
            // In the line's order: glyphs on different atlas pages are drawn in different batches.
            std::vector<DrawnGlyph> drawn = DrawnGlyphs(render);
            std::sort(drawn.begin(), drawn.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.x < b.x; });
            ASSERT_EQ(drawn.size(), letters.size());
            long pen = 0, first_left = 0, first_top = 0;
            for (std::size_t i = 0; i < letters.size(); ++i) {
                SCOPED_TRACE(letters.substr(i, 1));
                ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(letters[i]), FT_LOAD_RENDER | FT_LOAD_COLOR), 0);
                const FT_GlyphSlot slot = face->glyph;
                ASSERT_EQ(slot->format, FT_GLYPH_FORMAT_BITMAP);
                EXPECT_EQ(drawn[i].coverage, glyph::Coverage(slot->bitmap).value());
                if (i == 0) {
                    first_left = slot->bitmap_left;
                    first_top = slot->bitmap_top;
                }
                EXPECT_EQ(drawn[i].x - drawn[0].x, static_cast<float>(pen + slot->bitmap_left - first_left));
                EXPECT_EQ(drawn[i].y - drawn[0].y, static_cast<float>(first_top - slot->bitmap_top));
                pen += slot->advance.x / 64;
            }
            context->UnloadDocument(doc);
            context->Update();
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    EXPECT_TRUE(system.messages.empty());
}

// Strike glyphs (made by fixtures/fonts/make_strike_fonts.py) whose strike gives an advance of
// 0, or, in sbix, none, beside one with an advance of its own, in fonts whose metrics table
// gives each its own: each advances the pen as FreeType's default load gives it. FreeType's
// TrueType reader gives a glyph of no advance of its own the metrics table's, scaled, and an
// sbix picture the metrics table's at the strike's size in whole pixels (where that is 0,
// the scaled one); its CFF reader keeps a strike's 0.
TEST_F(UiFixture, StrikeGlyphsAdvanceAsFreeTypeLoadsThem) {
    struct Font {
        const char* name;
        const char* family;
        int size; // its strike's
        float a;  // A's advance: 700 units of 1024, its own 0
    };
    const Font fonts[] = {{"strike_advances.ttf", "Strike Advances", 16, 700.0f / 64},
                          {"strike_advances.otf", "Strike Advances CFF", 16, 0.0f},
                          {"sbix_advances.ttf", "Sbix Advances", 20, 13.0f}};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& [name, family, size, a] : fonts) {
        SCOPED_TRACE(name);
        const std::string bytes = FileBytes(std::string(ZR_TEST_FIXTURE_DIR "/fonts/") + name);
        const String path = String("font/") + name;
        files.Add(path, bytes);
        detail::FontProvider provider;
        ASSERT_TRUE(provider.LoadFace(path));
        detail::FontFaceHandle* handle = provider.GetHandle(family, static_cast<float>(size));
        ASSERT_NE(handle, nullptr);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face),
                  0);
        ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
        for (const char c : String("ABCDEF")) {
            SCOPED_TRACE(String(1, c));
            ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT), 0);
            ASSERT_EQ(face->glyph->format, FT_GLYPH_FORMAT_BITMAP);
            EXPECT_EQ(handle->GetStringWidth(String(1, c)), static_cast<float>(face->glyph->advance.x) / 64.0f);
        }
        EXPECT_EQ(handle->GetStringWidth("A"), a);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// The bytes the process's heap holds now.
std::size_t HeapBytes() {
#if ZR_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

// Where the table `tag` of an sfnt font starts in its bytes; 0 when it has none.
std::size_t TableAt(const std::string& font, const char* tag) {
    const auto byte = [&](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(font[at])); };
    const std::size_t count = byte(4) << 8 | byte(5);
    for (std::size_t record = 12; record < 12 + 16 * count; record += 16)
        if (font.compare(record, 4, tag) == 0)
            return byte(record + 8) << 24 | byte(record + 9) << 16 | byte(record + 10) << 8 | byte(record + 11);
    return 0;
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

// An sbix table of 65,535 strikes, the most FreeType reads (made by
// fixtures/fonts/make_hostile_fonts.py), and the same claiming 65,536, which FreeType refuses:
// the kit draws the last strike's 4 x 4 picture at its size in the first, the glyph's outline
// in the second, as FreeType does. The strike tables are read where they lie in the font's
// bytes, and nothing is kept a strike: opening the font takes no memory beyond its bytes and
// what the file's bound counts.
TEST_F(UiFixture, SbixStrikesAreReadAsFreeTypeReadsThemWithinTheFilesBound) {
    std::string bytes = FileBytes(kRegressions + "sbix_65535_strikes.ttf");
    const std::size_t sbix = TableAt(bytes, "sbix");
    ASSERT_NE(sbix, 0u);
    struct Case {
        std::uint32_t strikes;
        std::size_t side; // of the glyph drawn at 20 px
    };
    const Case cases[] = {{65535, 4}, {65536, 10}};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& [strikes, side] : cases) {
        SCOPED_TRACE(strikes);
        PutU32(bytes, sbix + 4, strikes);
        const String path = "font/strikes" + std::to_string(strikes) + ".ttf";
        files.Add(path, bytes);
        const std::size_t heap = HeapBytes();
        detail::FontProvider provider;
        ASSERT_TRUE(provider.LoadFace(path));
        const std::size_t taken = HeapBytes() - heap;
        EXPECT_LE(taken, bytes.size() + provider.BytesHeld(path) + (64u << 10));
        std::printf("%u strikes: the open took %zu bytes of heap, %zu of them the file's bound's\n", strikes, taken,
                    provider.BytesHeld(path));

        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face),
                  0);
        ASSERT_EQ(FT_Set_Char_Size(face, 0, 20 * 64, 72, 72), 0);
        ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_RENDER | FT_LOAD_COLOR | FT_LOAD_NO_HINTING), 0);
        EXPECT_EQ(face->glyph->bitmap.width, side);
        FT_Done_Face(face);
        detail::FontFaceHandle* handle = provider.GetHandle("Many Strikes", 20.0f);
        ASSERT_NE(handle, nullptr);
        std::vector<detail::GeometryBatch> drawn;
        handle->GenerateString("A", {0.0f, 0.0f}, drawn);
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(drawn[0].vertices.size(), 4u);
        EXPECT_EQ(drawn[0].vertices[2].position.x - drawn[0].vertices[0].position.x, static_cast<float>(side));
        EXPECT_EQ(drawn[0].vertices[2].position.y - drawn[0].vertices[0].position.y, static_cast<float>(side));
    }
    FT_Done_FreeType(library);
}

// The threads of this process.
std::size_t Threads() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator{}));
}

// Fonts whose glyph loads keep the worker in each kind of code a cut may land in (made by
// fixtures/fonts/make_hostile_fonts.py): libpng reading pictures of 255 x 255 pixels, 16 bits
// a channel, Paeth-filtered, with 900 compressed texts; the kit reading a plain strike of
// 255 x 255 pixels of 8 bits; the kit searching by halves an index of 2,000,000 pairs naming
// no glyph (some 21 probes a glyph), then FreeType failing the outline the font lacks. Each
// is cut short by quits at random moments of layouts, while another thread allocates all
// along, and by the time bound: given a random few milliseconds, a job that loads the font's
// glyphs as a layout does, over and over, never ends of itself. Wherever the cuts land, the
// process goes on (a watchdog fails the test rather than let it hang), the face opened anew
// holds what it held when first opened, no worker thread is left, the sanitizer finds no
// block left behind, and, the quit taken back, loads end.
TEST_F(UiFixture, GlyphLoadsCutShortAnywhereLeaveNoLockNorMemoryBehind) {
    using Clock = std::chrono::steady_clock;
    struct Font {
        const char* kind;
        std::string file;
        const char* family;
    };
    const Font fonts[] = {{"pictures in libpng", kRegressions + "renamed_pictures.ttf", "Renamed Pictures"},
                          {"a large plain strike", kRegressions + "large_plain_strike.ttf", "Large Plain Strike"},
                          {"a long sorted index", ZR_UNPACKED_FONT_DIR "/long_index_2000000.ttf", "Long Index"}};
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto deadline = Clock::now() + std::chrono::minutes(5);
        while (!done) {
            if (Clock::now() > deadline) {
                std::fputs("glyph loads cut short left the process hanging\n", stderr);
                std::_Exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::thread allocating([&] {
        std::vector<std::unique_ptr<char[]>> held(64);
        for (std::size_t i = 0; !done; ++i)
            held[i % held.size()] = std::make_unique<char[]>(16 + i * 7919 % 8192);
    });
    std::mt19937 random(90);
    for (const auto& [kind, file, family] : fonts) {
        SCOPED_TRACE(kind);
        const std::string bytes = FileBytes(file);
        const String path = String("font/") + family + ".ttf";
        files.Add(path, bytes);
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        const String style = String("p { width: 1200px; font-family: '") + family + "'; }";
        std::uniform_int_distribution<int> moment_us(0, 5000);
        const std::size_t cut_before = zrui::testing::GlyphLoadsCut();
        for (int size = 10; size < 40; ++size) {
            const auto quit_at = Clock::now() + std::chrono::microseconds(moment_us(random));
            system.quitting = [&] { return Clock::now() >= quit_at; };
            ElementDocument* doc = LoadBody(AtSizes(Menu(0xA1), {size}), style);
            context->Update();
            system.quitting = nullptr;
            context->UnloadDocument(doc);
            context->Update();
        }
        // The quit taken back, the face, opened anew after each cut, loads glyphs to their end.
        const std::size_t cut = zrui::testing::GlyphLoadsCut() - cut_before;
        const std::size_t loaded = zrui::testing::GlyphsLoaded();
        ElementDocument* doc = LoadBody(InLine("AB", {60}), style);
        context->Update();
        EXPECT_EQ(zrui::testing::GlyphsLoaded() - loaded, 2u);
        EXPECT_EQ(zrui::testing::GlyphLoadsCut() - cut_before, cut);
        context->UnloadDocument(doc);
        context->Update();

        const std::size_t threads = Threads();
        {
            detail::FontFile font;
            font.data = bytes;
            const auto open = [&] {
                ASSERT_NE(font.face, nullptr);
                ASSERT_GT(font.face->num_fixed_sizes, 0);
                ASSERT_EQ(FT_Select_Size(font.face, 0), 0);
            };
            ASSERT_TRUE(font.Open());
            open();
            const int strike = font.bitmaps.StrikeFor(font.face->available_sizes[0].y_ppem, true);
            ASSERT_GE(strike, 0);
            const std::size_t held = font.memory.freetype;
            FT_Memory memory = &font.memory.memory;
            std::uniform_int_distribution<int> time_us(0, 3000);
            for (int i = 0; i < 20; ++i) {
                const auto ran = font.worker.Run(
                    [&] {
                        for (;;) {
                            for (FT_UInt index = 0; index < static_cast<FT_UInt>(font.face->num_glyphs); ++index) {
                                detail::BitmapGlyph picture;
                                if (!font.bitmaps.Load(strike, index, memory, 1024, nullptr, picture))
                                    glyph::LoadGlyph(font.face, index,
                                                     FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
                                if (picture.coverage.bytes)
                                    memory->free(memory, picture.coverage.bytes);
                            }
                        }
                    },
                    std::chrono::microseconds(time_us(random)), nullptr);
                EXPECT_EQ(ran.outcome, detail::GlyphWorker::Outcome::OutOfTime);
                font.Reopen();
                open();
                EXPECT_EQ(font.memory.freetype, held);
            }
        }
        EXPECT_EQ(Threads(), threads);
    }
    done = true;
    allocating.join();
    watchdog.join();
}

std::chrono::nanoseconds ProcessTime() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Work FreeType would do outside the file's second (made by
// fixtures/fonts/make_hostile_fonts.py): 703 glyphs sharing one picture of a pixel that
// carries 999 compressed texts of 64 KB of zeros, some 64 MB for libpng to inflate a glyph,
// so that a second would draw a score of them; and 100 glyphs of 5.8 million subroutine
// calls before their width, with no horizontal metrics counted, whose advances FreeType
// reads by running their charstrings. The menu at ten sizes: the picture's texts are never
// read, and every glyph draws; a glyph beyond the second gets no advance rather than one
// read at such a cost, and the process's processor time, all threads, stays near the second.
TEST_F(UiFixture, NoGlyphWorkOfAFontFileLiesOutsideItsSecond) {
    struct Font {
        const char* name;
        const char* family;
        std::size_t quads; // drawn
    };
    const Font fonts[] = {{"shared_costly_picture.ttf", "Costly Picture", 6000},
                          {"nested_subroutines_no_hmetrics.otf", "Costly Widths", 0}};
    for (const auto& [name, family, quads] : fonts) {
        SCOPED_TRACE(name);
        const String path = String("font/") + name;
        files.Add(path, FileBytes(kRegressions + name));
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        render.Clear();
        const auto start = ProcessTime();
        ElementDocument* doc = LoadBody(AtSizes(Menu(0xA1), {24, 35, 46, 57, 68, 79, 90, 101, 112, 123}),
                                        String("p { width: 1200px; font-family: '") + family + "'; }");
        context->Update();
        context->Render();
        const auto spent = ProcessTime() - start;
        EXPECT_LE(spent, 5 * kTimeBound);
        EXPECT_GE(render.GlyphQuads().size(), quads);
        context->UnloadDocument(doc);
        context->Update();
        std::printf("%s: the menu at ten sizes in %.3f s of processor time, %zu glyphs drawn\n", name,
                    std::chrono::duration<double>(spent).count(), render.GlyphQuads().size());
    }
}

// Unhinted text is kerned unfitted: the pen after a pair moves by the first glyph's advance
// plus the pair's kerning as the font scales it, not rounded to whole pixels nor scaled down
// at small sizes.
TEST_F(UiFixture, PairsAreKernedAsTheirFontScalesThem) {
    struct Pair {
        const char* file;
        const char* family;
        int size;
        char left, right;
    };
    // Each pair's kerning, rounded or scaled down, would move the second glyph by a pixel or more.
    const Pair pairs[] = {{ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf", "DejaVu Sans", 11, 'T', 'o'},
                          {ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf", "DejaVu Sans", 12, 'A', 'V'},
                          {ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf", "DejaVu Sans", 16, 'L', 'T'},
                          {ZR_TEST_DATA_DIR "/font/Catamaran-Regular.ttf", "DejaVu Sans", 24, 'W', 'A'},
                          {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", "Liberation Sans", 13, 'A', 'V'}};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& [file, family, size, left, right] : pairs) {
        SCOPED_TRACE(std::string(file) + " " + left + right + " at " + std::to_string(size));
        const std::string bytes = FileBytes(file);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     static_cast<FT_Long>(bytes.size()), 0, &face),
                  0);
        ASSERT_EQ(FT_Set_Char_Size(face, 0, size * 64, 72, 72), 0);
        const auto glyph = [&](char c) {
            EXPECT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
            return std::pair{static_cast<float>(face->glyph->advance.x) / 64.0f, face->glyph->bitmap_left};
        };
        const auto [advance, left_bearing] = glyph(left);
        const int right_bearing = glyph(right).second;
        FT_Vector kerning{};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(left)),
                       FT_Get_Char_Index(face, static_cast<FT_ULong>(right)), FT_KERNING_UNFITTED, &kerning);
        FT_Done_Face(face);
        EXPECT_NE(kerning.x, 0) << "a kerned pair";

        const String path = "font/" + std::string(file).substr(std::string(file).rfind('/') + 1);
        files.Add(path, bytes);
        ASSERT_TRUE(FontDatabase::LoadFontFace(path));
        render.Clear();
        ElementDocument* doc = LoadBody(String("<p>") + left + right + "</p>",
                                        String("p { font-family: '") + family + "'; font-size: " +
                                            std::to_string(size) + "px; }");
        context->Update();
        context->Render();
        const auto quads = render.GlyphQuads();
        ASSERT_EQ(quads.size(), 2u);
        const float pen = quads[0].left - static_cast<float>(left_bearing);
        EXPECT_EQ(quads[1].left - pen,
                  std::round(pen + advance + static_cast<float>(kerning.x) / 64.0f) - pen +
                      static_cast<float>(right_bearing));
        context->UnloadDocument(doc);
        context->Update();
    }
    FT_Done_FreeType(library);
}

} // namespace
