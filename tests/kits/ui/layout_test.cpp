/*
 * Checks the boxes that layout computes and what is then drawn, mostly against positions worked
 * out by hand from the style sheets. Each test loads a small page, runs a frame through Draw, and
 * compares element offsets and sizes with the quads, scissor regions and textures noted by a
 * recording render interface. Later parts change a style, a scroll position or an offset and draw
 * again to see what moves and what stays. Tests that need glyphs load a system font first and are
 * skipped when it is not installed. The last test compares hit tests on a long list with a plain
 * search over every item.
 */
#include "UiFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace zrui;
using Quad = zrui::testing::RecordingRenderInterface::Quad;

namespace {

// Adds to the shared fixture two images of known size, an optional font, a one-frame draw and a
// box comparison.
class LayoutTest : public UiFixture {
protected:
    // The pages name these images without the directory, and the names resolve to paths under ui/.
    // The size of pic.png matters to layout, as an image without its own width and height takes 64
    // x 32 from it.
    void SetUp() override {
        UiFixture::SetUp();
        render.AddImage("ui/btn.png", {200, 40});
        render.AddImage("ui/pic.png", {64, 32});
    }
    // Loads DejaVu Sans through the file interface; false when the font is not installed.
    bool LoadFont() {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        if (!in)
            return false;
        std::stringstream data;
        data << in.rdbuf();
        // The bytes are copied into the in-memory file store first, because the library reads the
        // font by that path and not from the disk.
        files.Add("font/DejaVuSans.ttf", data.str());
        return FontDatabase::LoadFontFace("font/DejaVuSans.ttf");
    }
    // Clearing first makes the recorded calls, counts and quads cover this frame alone. Update
    // must come before Render so that style changes made since the last frame are laid out before
    // they are drawn.
    std::vector<Quad> Draw() {
        render.Clear();
        context->Update();
        context->Render();
        return render.Quads();
    }
    // Compares absolute position and outer size, padding included: a width of 400px with 10px of
    // padding on both sides is expected as 420. The null check returns from this helper only, so
    // the calling test carries on with its next line.
    static void ExpectBox(Element* e, float x, float y, float w, float h) {
        ASSERT_NE(e, nullptr);
        const Vector2f at = e->GetAbsoluteOffset();
        EXPECT_FLOAT_EQ(at.x, x) << e->GetId();
        EXPECT_FLOAT_EQ(at.y, y) << e->GetId();
        EXPECT_FLOAT_EQ(e->GetOffsetWidth(), w) << e->GetId();
        EXPECT_FLOAT_EQ(e->GetOffsetHeight(), h) << e->GetId();
    }
};

TEST_F(LayoutTest, CentredColumnOfButtons) {
    ElementDocument* doc = LoadBody(
        "<div id='col'><button id='start'/><button id='maps'/><button id='exit' style='display: none'/>"
        "<button id='credits'/></div>",
        "body { width: 100%; height: 100%; }"
        "#col { width: 400px; margin: 0 auto; padding: 100px 10px 0 10px; }"
        "button { display: block; height: 50px; margin-bottom: 10px; background-image: btn.png; }");
    const std::vector<Quad> quads = Draw();
    ExpectBox(doc, 0, 0, 1280, 720);
    // The width is 400 + 10 + 10 = 420, and the auto margins share the rest: (1280 - 420) / 2 =
    // 430. The height is 100 of top padding plus three buttons of 50 + 10 each, 280, so the last
    // button's margin counts inside the column.
    ExpectBox(doc->GetElementById("col"), 430, 0, 420, 280);
    ExpectBox(doc->GetElementById("start"), 440, 100, 400, 50);
    ExpectBox(doc->GetElementById("maps"), 440, 160, 400, 50);
    // The hidden button takes no room: credits follows maps directly, at 100 + 2 x 60 = 220.
    ExpectBox(doc->GetElementById("credits"), 440, 220, 400, 50);
    const std::vector<Quad> buttons = render.QuadsOf("ui/btn.png");
    ASSERT_EQ(buttons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(buttons[i].left, 440);
        EXPECT_FLOAT_EQ(buttons[i].right, 840);
        EXPECT_FLOAT_EQ(buttons[i].top, 100 + 60.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(buttons[i].bottom, 150 + 60.0f * static_cast<float>(i));
    }
    // Three buttons share one image, which must be loaded once and not once per element.
    EXPECT_EQ(render.Count(zrui::testing::RecordingRenderInterface::Call::LOAD_TEXTURE), 1);
}

TEST_F(LayoutTest, EmUnitsScaleWithTheRootFontSize) {
    // Set before the page is loaded, so 1.3 is the inherited size from which the page's em values
    // are worked out.
    context->GetRootElement()->SetProperty("font-size", "1.3");
    ElementDocument* doc = LoadBody("<div id='a'><div id='b'/></div>",
                                    "#a { width: 100em; padding-left: 10em; }"
                                    "#b { width: 2em; height: 1em; margin-top: 10px; font-size: 20em; }");
    Draw();
    // a: 100 x 1.3 wide plus 13 padding; b's own font size is 20 x 1.3 = 26, its em too.
    ExpectBox(doc->GetElementById("a"), 0, 0, 143, 36);
    // With a font size of 26, 2em is 52 wide and 1em is 26 high. The top margin of 10 stays inside
    // the parent, which makes a 10 + 26 = 36 high and puts b at y 10.
    ExpectBox(doc->GetElementById("b"), 13, 10, 52, 26);
}

TEST_F(LayoutTest, PercentMinMaxAndRelativeOffsets) {
    ElementDocument* doc = LoadBody(
        "<div id='a'><div id='b'/><div id='c'/><div id='d'/></div>",
        "#a { width: 50%; height: 200px; }"
        "#b { width: 50%; height: 25%; position: relative; left: 5px; top: -5px; }"
        "#c { width: 10px; min-width: 30px; height: 10px; margin-left: auto; }"
        "#d { max-width: 100px; height: 10px; }");
    Draw();
    // The parent is 1280 / 2 = 640 wide and 200 high, so b is 320 x 50. The relative offset shifts
    // it by 5 and -5 from its place at 0, 0.
    ExpectBox(doc->GetElementById("b"), 5, -5, 320, 50);
    // The minimum of 30 overrides the width of 10, leaving 640 - 30 = 610 for the auto margin. The
    // y of 50 ignores the shift of b, since relative offsets do not move the boxes that follow.
    ExpectBox(doc->GetElementById("c"), 610, 50, 30, 10); // pushed right by the auto margin
    // Without a width, d would fill all 640; the maximum cuts it to 100.
    ExpectBox(doc->GetElementById("d"), 0, 60, 100, 10);
}

TEST_F(LayoutTest, AbsolutePositioning) {
    ElementDocument* doc = LoadBody(
        "<div id='box'><div id='tl'/><div id='br'/><div id='stretch'/></div><div id='page'/>",
        "body { height: 100%; }"
        "#box { position: relative; margin: 100px 0 0 200px; width: 300px; height: 200px; }"
        "#tl { position: absolute; left: 10px; top: 20px; width: 30px; height: 40px; }"
        "#br { position: absolute; right: 10px; bottom: 20px; width: 30px; height: 40px; }"
        "#stretch { position: absolute; left: 5px; right: 5px; top: 0; height: 1px; }"
        "#page { position: absolute; right: 0; bottom: 0; width: 64px; height: 32px; }");
    Draw();
    ExpectBox(doc->GetElementById("tl"), 210, 120, 30, 40);
    // Measured from the far edges of the box at 200, 100: x is 200 + 300 - 10 - 30 = 460 and y is
    // 100 + 200 - 20 - 40 = 240.
    ExpectBox(doc->GetElementById("br"), 460, 240, 30, 40);
    // Having left and right but no width, the box takes what remains: 300 - 5 - 5 = 290.
    ExpectBox(doc->GetElementById("stretch"), 205, 100, 290, 1);
    // No positioned box encloses this one, so it is placed against the full page: 1280 - 64 = 1216
    // and 720 - 32 = 688.
    ExpectBox(doc->GetElementById("page"), 1216, 688, 64, 32);
    // Out of the flow: the next block starts right after #box.
    EXPECT_FLOAT_EQ(doc->GetElementById("box")->GetOffsetHeight(), 200);
}

TEST_F(LayoutTest, ImagesInlineBlocksAndSetOffset) {
    ElementDocument* doc = LoadBody(
        "<div id='row'><img id='i1' src='pic.png'/><img id='i2' src='pic.png' style='width: 32px'/>"
        "<div id='ib' style='display: inline-block; width: 10px; height: 50px'/></div>"
        "<img id='missing' src='none.png'/>",
        "#row { width: 300px; text-align: right; }");
    Draw();
    // One line, right aligned: 64 + 32 + 10 = 106 wide; the tallest box sets the baseline.
    ExpectBox(doc->GetElementById("i1"), 194, 18, 64, 32);
    // Only the width is given, so the height follows the picture's proportions: 32 x 32 / 64 = 16.
    // All three boxes stand on the same bottom edge at 50, which puts this one at y 50 - 16 = 34.
    // The line starts at 300 - 106 = 194, and i1 takes the first 64 of it.
    ExpectBox(doc->GetElementById("i2"), 258, 34, 32, 16);
    ExpectBox(doc->GetElementById("ib"), 290, 0, 10, 50);
    const std::vector<Quad> pics = render.QuadsOf("ui/pic.png");
    // The missing image draws no quad of its own, but its resolved path must appear in the log.
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_FLOAT_EQ(pics[1].left, 258);
    EXPECT_FLOAT_EQ(pics[1].bottom, 50);
    EXPECT_TRUE(system.Logged("ui/none.png"));
    // SetOffset moves a box until its own layout changes.
    Element* ib = doc->GetElementById("ib");
    // The offset is relative to the element passed with it. The row starts at x 0, so -100 is also
    // the absolute position, and it is visible before the next Draw.
    ib->SetOffset({-100, 7}, ib->GetParentNode());
    EXPECT_FLOAT_EQ(ib->GetAbsoluteLeft(), -100);
    Draw();
    EXPECT_FLOAT_EQ(ib->GetAbsoluteLeft(), -100);
    // Changing the element's own height lays it out again, which drops the manual offset and
    // brings it back to its place at the end of the line, 290.
    ib->SetProperty("height", "51px");
    Draw();
    EXPECT_FLOAT_EQ(ib->GetAbsoluteLeft(), 290);
}

TEST_F(LayoutTest, SetOffsetHoldsUntilTheBoxItselfMoves) {
    ElementDocument* doc = LoadBody("<div id='a'/><div id='b'/><div id='c'/>",
                                    "div { height: 20px; width: 100px; }"
                                    "#a:hover { background-image: btn.png; } #c:hover { width: 50px; }");
    Draw();
    Element* b = doc->GetElementById("b");
    // Layout had put b at 0, 20. The new place at 300, 7 is also clear of the pointer positions
    // used below, so b itself is never hovered.
    b->SetOffset({300, 7}, doc);
    // The steps run in sequence. At y 10 the pointer is on a, whose hover changes only its
    // background and gives one quad. At y 50 it is on c, which becomes narrower, while a loses its
    // background. Moving on to x 11 stays on c and changes nothing.
    struct Step {
        const char* what;
        Vector2i mouse;
        float x, y;
        std::size_t buttons; // quads of the hover background
    } steps[] = {
        {"hover changes a background only", {10, 10}, 300, 7, 1},
        {"hover lays out another box", {10, 50}, 300, 7, 0},
        {"nothing changes", {11, 50}, 300, 7, 0},
    };
    for (const Step& step : steps) {
        context->ProcessMouseMove(step.mouse.x, step.mouse.y, 0);
        Draw();
        EXPECT_FLOAT_EQ(b->GetAbsoluteLeft(), step.x) << step.what;
        EXPECT_FLOAT_EQ(b->GetAbsoluteTop(), step.y) << step.what;
        EXPECT_EQ(render.QuadsOf("ui/btn.png").size(), step.buttons) << step.what;
    }
    // Shows that the hover rule on c really went through layout, so b kept its offset across a
    // layout and not merely because none took place.
    EXPECT_FLOAT_EQ(doc->GetElementById("c")->GetOffsetWidth(), 50);
    // Moved by the layout, the box follows it from then on.
    doc->GetElementById("a")->SetProperty("height", "30px");
    Draw();
    // The taller a pushes b from 20 to 30. This is a real move in the layout, so the manual offset
    // is given up.
    ExpectBox(b, 0, 30, 100, 20);
    doc->GetElementById("a")->SetProperty("height", "20px");
    Draw();
    // Setting a back to 20px must bring b to its layout position, not to the earlier 300, 7.
    ExpectBox(b, 0, 20, 100, 20);
}

TEST_F(LayoutTest, LineBreaksEndLinesAndEmptyOnesKeepTheirHeight) {
    ElementDocument* doc = LoadBody(
        "<div id='text'><div id='one' class='ib'/> <br/> <div id='two' class='ib'/><br/><br/><div id='three' "
        "class='ib'/><br/></div>",
        ".ib { display: inline-block; width: 10px; height: 10px; } #text { line-height: 16px; }");
    Draw();
    ExpectBox(doc->GetElementById("one"), 0, 0, 10, 10);
    ExpectBox(doc->GetElementById("two"), 0, 10, 10, 10);
    // Two lines of 10, the height of their boxes, and one empty line with the line height of 16
    // give 36.
    ExpectBox(doc->GetElementById("three"), 0, 36, 10, 10); // an empty line of 16 between
    // 36 + 10 = 46: the last break only ends the line that holds the third box and adds no empty
    // line after it.
    EXPECT_FLOAT_EQ(doc->GetElementById("text")->GetOffsetHeight(), 46);
}

TEST_F(LayoutTest, HugeClippingBoxesKeepTheScissorWithinRange) {
    ElementDocument* doc = LoadBody("<div id='huge'><div id='in'/></div>",
                                    "#huge { width: 1e30px; height: 1e30px; margin-left: -1e30px; overflow: hidden; }"
                                    "#in { height: 10px; background-image: btn.png; }");
    Draw();
    // The layout itself has to keep the huge size, or the scissor checks below would not exercise
    // any extreme values.
    ASSERT_GT(doc->GetElementById("huge")->GetOffsetWidth(), 1e29f);
    const auto& calls = render.calls;
    const auto scissor = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
        return call.kind == zrui::testing::RecordingRenderInterface::Call::SET_SCISSOR;
    });
    // Must stop the test here, since the iterator is dereferenced next.
    ASSERT_NE(scissor, calls.end());
    // Scissor regions are integers, and 1e30 does not fit one. A plain cast of such a float is
    // undefined in C++, so the test asks only for large values with the right sign and does not
    // fix the exact limits.
    EXPECT_LT(scissor->x, -1000000);
    EXPECT_GT(scissor->width, 1000000);
    EXPECT_GT(scissor->height, 1000000);
}

TEST_F(LayoutTest, ScrollExtentsClippingAndWheel) {
    ElementDocument* doc = LoadBody(
        "<div id='list'><div class='item'/><div class='item'/><div class='item'/><div class='item'/>"
        "<div class='item' id='last'/></div>",
        "#list { overflow-y: scroll; height: 100px; width: 200px; padding: 5px; line-height: 20px; }"
        ".item { height: 50px; background-image: btn.png; }");
    Draw();
    Element* list = doc->GetElementById("list");
    // Client height includes the padding: 100 + 5 + 5 = 110. The scroll height is five items of 50
    // plus the same padding, 260.
    EXPECT_FLOAT_EQ(list->GetClientHeight(), 110);
    EXPECT_FLOAT_EQ(list->GetScrollHeight(), 260);
    list->SetScrollTop(1000);
    // The request for 1000 is cut to the furthest position that still fills the box, 260 - 110 =
    // 150.
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 150);
    // The two variables are initialised in order, so Draw has recorded the new frame before its
    // quads are picked out.
    std::vector<Quad> items = Draw(), drawn = render.QuadsOf("ui/btn.png");
    // The two items scrolled above the context's top edge are not drawn at all.
    ASSERT_EQ(drawn.size(), 3u);
    // Scrolled by 150, the items start at -145, -95, -45, 5 and 55. The first two end above 0 and
    // are left out, so the first quad drawn belongs to the third item, which still shows its last
    // 5 units.
    EXPECT_FLOAT_EQ(drawn[0].top, 5 + 100 - 150);
    EXPECT_FLOAT_EQ(drawn[2].top, 5 + 200 - 150);
    EXPECT_FLOAT_EQ(doc->GetElementById("last")->GetAbsoluteTop(), 55);
    // Clipped to the list's box while its children draw, unclipped after.
    bool set = false;
    for (const auto& call : render.calls)
        if (call.kind == zrui::testing::RecordingRenderInterface::Call::SET_SCISSOR) {
            // Every region set in the frame must be the list's padded box, 200 + 10 wide and 100 +
            // 10 high.
            EXPECT_EQ(call.x, 0);
            EXPECT_EQ(call.y, 0);
            EXPECT_EQ(call.width, 210);
            EXPECT_EQ(call.height, 110);
            set = true;
        }
    // Without this the loop would pass when no scissor region was set at all.
    EXPECT_TRUE(set);
    EXPECT_FALSE(render.calls.back().enable);
    // The wheel scrolls the element under the pointer by its line height per notch.
    list->SetScrollTop(0);
    context->ProcessMouseMove(50, 50, 0);
    // The pointer is over an item, but the list is what scrolls: two notches of 20 give 40, and
    // one notch back leaves 20.
    context->ProcessMouseWheel(2, 0);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 40);
    context->ProcessMouseWheel(-1, 0);
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 20);
    // Outside any scrollable element the wheel changes nothing.
    context->ProcessMouseMove(600, 600, 0);
    // True is the result here for a wheel turn that nothing used.
    EXPECT_TRUE(context->ProcessMouseWheel(3, 0));
    EXPECT_FLOAT_EQ(list->GetScrollTop(), 20);
}

TEST_F(LayoutTest, TextWrapsBetweenWordsWithinTheBox) {
    if (!LoadFont())
        GTEST_SKIP() << "DejaVu Sans not installed";
    ElementDocument* doc = LoadBody("<div id='t'>one two three four five six seven</div>",
                                    "#t { width: 120px; font-size: 20px; line-height: 30px; margin-left: 10px; }");
    Draw();
    const std::vector<Quad> glyphs = render.GlyphQuads();
    // The seven words have 3 + 3 + 5 + 4 + 4 + 3 + 5 = 27 letters.
    ASSERT_EQ(glyphs.size(), 27u); // letters only; blanks draw nothing
    std::set<int> lines;
    for (const Quad& q : glyphs) {
        EXPECT_GE(q.left, 10.0f);
        // The box ends at 10 + 120 = 130; one more unit is allowed for ink at the edge.
        EXPECT_LE(q.right, 131.0f);
        lines.insert(static_cast<int>(std::floor(q.top / 30.0f)));
    }
    EXPECT_GE(lines.size(), 3u);
    Element* t = doc->GetElementById("t");
    // The box must be exactly as high as the lines that hold glyphs, so an additional blank line
    // would fail here.
    EXPECT_FLOAT_EQ(t->GetOffsetHeight(), 30.0f * static_cast<float>(lines.size()));
    // Each line starts at the left edge.
    for (int line : lines) {
        float left = 1e9f;
        for (const Quad& q : glyphs)
            if (static_cast<int>(std::floor(q.top / 30.0f)) == line)
                left = std::min(left, q.left);
        // The edge is at 10; the slack of 3 allows for the blank space a glyph may have on its
        // left side.
        EXPECT_LT(left, 13.0f) << line;
    }
    // Centred text: the single line's ink is centred in the box.
    ElementDocument* centred = LoadBody("<div id='c'>Mitte</div>", "#c { width: 400px; text-align: center; font-size: 20px; }");
    render.Clear();
    // The first page has to go before the frame is drawn, or its letters would be mixed with the
    // five of "Mitte".
    context->UnloadDocument(doc);
    Draw();
    const std::vector<Quad> word = render.GlyphQuads();
    ASSERT_EQ(word.size(), 5u);
    // The middle of a 400 wide box is 200. The tolerance is there because text is centred by its
    // advance widths, while the quads give the edges of the glyphs.
    EXPECT_NEAR((word.front().left + word.back().right) / 2.0f, 200.0f, 3.0f);
    (void)centred;
}

TEST_F(LayoutTest, GlyphsComeFromGeneratedTexturesWithKerning) {
    if (!LoadFont())
        GTEST_SKIP() << "DejaVu Sans not installed";
    ElementDocument* doc = LoadBody(
        "<span id='av'>AV</span><br/><div/><span id='a'>A</span><div/><span id='v'>V</span>",
        "span { display: inline-block; font-size: 40px; }");
    Draw();
    // Inline blocks shrink to their text, so the width of each span measures its string.
    const float pair = doc->GetElementById("av")->GetOffsetWidth();
    const float apart = doc->GetElementById("a")->GetOffsetWidth() + doc->GetElementById("v")->GetOffsetWidth();
    // Kerning pulls A and V together, so the pair has to be more than one unit narrower than the
    // two letters measured apart.
    EXPECT_LT(pair, apart - 1.0f);
    // Glyph atlases come through GenerateTexture, white with coverage in alpha.
    const auto generated = render.Count(zrui::testing::RecordingRenderInterface::Call::GENERATE_TEXTURE);
    EXPECT_GE(generated, 1);
    const auto& pixels = render.pixels.begin()->second;
    bool ink = false;
    // Each pixel is four bytes. The first is checked on every pixel, while the fourth, the alpha,
    // must be above zero somewhere for the atlas to hold any glyph at all.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        EXPECT_EQ(pixels[i], 255);
        ink = ink || pixels[i + 3] > 0;
    }
    EXPECT_TRUE(ink);
    // Drawing again reuses the atlas.
    Draw();
    // Draw cleared the earlier calls, so zero means that this second frame generated nothing.
    EXPECT_EQ(render.Count(zrui::testing::RecordingRenderInterface::Call::GENERATE_TEXTURE), 0);
    // Shutdown releases every texture it made.
    for (ElementDocument* held_doc : held)
        held_doc->RemoveReference();
    held.clear();
    // The documents and then the context are released by hand before Shutdown, so that the texture
    // check can run while the render interface is still at hand. The list is emptied and the
    // pointer set to null so that neither refers to released objects.
    context->RemoveReference();
    context = nullptr;
    Shutdown();
    // Holds only when each generated or loaded texture has been given back to the render
    // interface.
    EXPECT_TRUE(render.textures.empty());
}

TEST_F(LayoutTest, InlineElementsFlowWithTheirText) {
    if (!LoadFont())
        GTEST_SKIP() << "DejaVu Sans not installed";
    ElementDocument* doc = LoadBody("<div id='t'>Hello <span id='s'>big</span> world</div>",
                                    "#t { font-size: 20px; line-height: 30px; }");
    Draw();
    Element* span = doc->GetElementById("s");
    // "Hello" and a blank come before the span on the same line, so it must start well to the
    // right of 0.
    EXPECT_GT(span->GetAbsoluteLeft(), 40.0f);
    EXPECT_GT(span->GetOffsetWidth(), 20.0f);
    EXPECT_FLOAT_EQ(span->GetAbsoluteTop(), 0.0f);
    // The span's box has the full line height of 30, not just the height of its glyphs, and the
    // line stays the only one in the block.
    EXPECT_FLOAT_EQ(span->GetOffsetHeight(), 30.0f);
    EXPECT_FLOAT_EQ(doc->GetElementById("t")->GetOffsetHeight(), 30.0f);
    // Its text is drawn inside its box, after "Hello".
    const std::vector<Quad> glyphs = render.GlyphQuads();
    // 5 + 3 + 5 letters, with blanks drawing nothing. In drawing order, indices 5 to 7 are the
    // letters of "big".
    ASSERT_EQ(glyphs.size(), 13u);
    EXPECT_GE(glyphs[5].left, span->GetAbsoluteLeft());
    EXPECT_LE(glyphs[7].right, span->GetAbsoluteLeft() + span->GetOffsetWidth() + 0.5f);
}

} // namespace

// A long list scrolled, with entries moved by SetOffset and one pulled out of order: the
// element under any point is the one a look at every box finds, and only the entries
// within the context's area are drawn.
TEST_F(LayoutTest, HitTestsAndDrawingOfALongListFollowEveryMove) {
    // 2000 items of 20 units are 40000 high in a window of 600, so the list can scroll as far as
    // 39400 and every position used below is within reach.
    constexpr int count = 2000;
    String items;
    for (int i = 0; i < count; ++i)
        items += "<div class='item' id='i" + std::to_string(i) + "'/>";
    ElementDocument* doc = LoadBody("<div id='list'>" + items + "</div>",
                                    "#list { overflow-y: scroll; height: 600px; width: 300px; }"
                                    ".item { height: 20px; width: 200px; background-image: btn.png; }");
    Draw();
    Element* list = doc->GetElementById("list");
    // The last item whose box holds the point (later ones are drawn over earlier ones),
    // else the list itself, within the list's clipping box.
    const auto lookedFor = [&](Vector2f p) -> Element* {
        for (int i = count - 1; i >= 0; --i) {
            Element* item = list->GetChild(i);
            const Vector2f at = item->GetAbsoluteOffset();
            if (p.x >= at.x && p.y >= at.y && p.x < at.x + item->GetOffsetWidth() &&
                p.y < at.y + item->GetOffsetHeight())
                return item;
        }
        return list;
    };
    const auto expectHits = [&](const char* what) {
        for (float y = 0.5f; y < 600.0f; y += 7.0f)
            for (float x : {10.5f, 199.5f, 220.5f, 260.5f}) {
                const Vector2f p{x, y};
                Element* hit = context->GetElementAtPoint(p);
                EXPECT_EQ(hit, lookedFor(p)) << what << " at " << x << ", " << y << ": " << (hit ? hit->GetId() : "none");
            }
    };
    // The render interface clips (or not) to the list; the kit leaves out what lies outside
    // the context's 720 units: 36 items of 20 units, those touching its edges and the one
    // moved among them.
    const auto expectDrawn = [&](const char* what) {
        Draw();
        const std::vector<Quad> drawn = render.QuadsOf("ui/btn.png");
        EXPECT_GE(drawn.size(), 36u) << what;
        EXPECT_LE(drawn.size(), 39u) << what;
        for (const Quad& q : drawn)
            EXPECT_TRUE(q.bottom >= 0.0f && q.top <= 720.0f) << what << ": a quad at " << q.top;
    };
    // The moves build on each other, each starting from the scroll position and offsets the ones
    // before have left, so their order matters.
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"at the top", [] {}},
        {"scrolled", [&] { list->SetScrollTop(20 * 1000 + 7); }},
        // Moved without a layout, as a sliding element is: sideways, and then one over the
        // items in view, out of the list's order.
        {"an item moved sideways", [&] { doc->GetElementById("i1010")->SetOffset({60, 20 * 1010}, list); }},
        {"an item moved over others", [&] { doc->GetElementById("i1500")->SetOffset({40, 20 * 1005 + 3}, list); }},
        {"scrolled back", [&] { list->SetScrollTop(20 * 990); }},
        // Laid out far below the items after it.
        {"an item pulled down", [&] {
             // Its own place in the list is 5 x 20 = 100, so the offset of 30000 takes it to
             // 30100. With the list scrolled to 29800 it appears at y 300, at x 250, to the right
             // of the ordinary items.
             Element* pulled = doc->GetElementById("i5");
             pulled->SetProperty("position", "relative");
             pulled->SetProperty("top", "30000px");
             pulled->SetProperty("left", "250px");
             list->SetScrollTop(30100 - 300);
         }},
    };
    for (const auto& move : moves) {
        move.move();
        // Runs before the hit tests because its Draw also performs the layout that the last move
        // needs.
        expectDrawn(move.what);
        expectHits(move.what);
    }
    // States the result directly, without the search: i5 covers x from 250 and y from 300 to 320,
    // though its place in the list's order is far from the items around it.
    EXPECT_EQ(context->GetElementAtPoint({260, 305}), doc->GetElementById("i5"));
}
