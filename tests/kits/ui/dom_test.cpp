/*
 * Checks how markup text becomes an element tree, how that tree is read and edited, and how bad
 * markup is refused. Markup passes through the fixture's in-memory files to the context, which
 * parses it into a document; the tests then find elements by id and read their attributes,
 * children and text. Documents loaded through the fixture are held until TearDown, so raw element
 * pointers stay usable while the element remains in the tree. Elements a test makes itself carry a
 * reference that the test must drop.
 */
#include "UiFixture.h"
#include "thread_time.h"

#include <algorithm>
#include <iostream>
#include <string>

using namespace zrui;

namespace {

using DomTest = UiFixture;

TEST_F(DomTest, RmlBuildsTreeWithAttributesClassesAndText) {
    // Mixed quotes, spaces around the equals sign and a doubled space in the class list are part
    // of the input: the class names come back joined by single spaces.
    ElementDocument* doc = LoadBody(
        "<div id='menu' class = \"list  wide\"  data-n = '42'>"
        "  <img src=\"a.png\"/><div id=\"x\">Hello</div><p>t</p>"
        "</div>");
    ASSERT_NE(doc, nullptr);
    Element* menu = doc->GetElementById("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetTagName(), "div");
    EXPECT_EQ(menu->GetClassNames(), "list wide");
    EXPECT_TRUE(menu->IsClassSet("wide"));
    EXPECT_EQ(menu->GetAttribute<int>("data-n", 0), 42);
    EXPECT_EQ(menu->GetAttribute<String>("missing", "dflt"), "dflt");
    EXPECT_EQ(menu->GetOwnerDocument(), doc);
    EXPECT_EQ(menu->GetContext(), context);
    Element* x = doc->GetElementById("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetParentNode(), menu);
    ASSERT_EQ(x->GetNumChildren(), 1);
    // Text is a child node of its own, so it is read from child 0 and not from the div.
    EXPECT_EQ(x->GetChild(0)->GetText(), "Hello");
    // Blank text, img, div, p: the div's sibling index counts the blank text node too.
    EXPECT_EQ(x->GetSiblingIndex(), 2);
    EXPECT_EQ(doc->GetElementById("nothing"), nullptr);
    // LoadBody increments its counter before naming the file, so the first document of a test is
    // doc1; another LoadBody call placed before this one would change the name.
    EXPECT_EQ(doc->GetSourceURL(), "ui/doc1.rml");
}

TEST_F(DomTest, AttributeConversions) {
    ElementDocument* doc = LoadBody("<div id='e' i='7' f='3.9' t='12abc' neg='-2'/>");
    Element* e = doc->GetElementById("e");
    EXPECT_EQ(e->GetAttribute<int>("i", -1), 7);
    // Reading as int drops the fraction: 3.9 gives 3, not 4.
    EXPECT_EQ(e->GetAttribute<int>("f", -1), 3);
    EXPECT_FLOAT_EQ(e->GetAttribute<float>("f", 0), 3.9f);
    // The leading digits are enough: "12abc" gives 12 and not the default -1.
    EXPECT_EQ(e->GetAttribute<int>("t", -1), 12);
    EXPECT_EQ(e->GetAttribute<int>("neg", 0), -2);
    e->SetAttribute("i", 5.75f);
    EXPECT_EQ(e->GetAttribute<int>("i", -1), 5);
    // Setting the class attribute feeds the same list that SetClass edits: "a b" loses b, gains c
    // and reads back as "a c".
    e->SetAttribute("class", "a b");
    EXPECT_TRUE(e->IsClassSet("b"));
    e->SetClass("b", false);
    e->SetClass("c", true);
    EXPECT_EQ(e->GetClassNames(), "a c");
}

TEST_F(DomTest, AttributesKeepTheirOrderThroughSetAndRemove) {
    Dictionary d;
    d.Set("a", 1);
    d.Set("b", 2);
    d.Set("c", 3);
    // Overwriting a key keeps its first position, while a key removed and set again goes to the
    // end: a b c becomes a c, then a c b.
    d.Set("a", 4);
    EXPECT_TRUE(d.Remove("b"));
    EXPECT_FALSE(d.Remove("b"));
    d.Set("b", 5);
    String order;
    for (const auto& [key, value] : d)
        order += key + "=" + value.Get<String>() + " ";
    EXPECT_EQ(order, "a=4 c=3 b=5 ");
    EXPECT_EQ(d.Get<int>("c", 0), 3) << "entries after a removed one are still found";
    d.Clear();
    EXPECT_EQ(d.Get("a"), nullptr);
}

// Setting each attribute must not search the ones before it: such a search took 85 s of
// processor time here in an optimised build, against under a second sanitized.
TEST_F(DomTest, AnElementWithManyAttributesIsBuiltInLinearTime) {
    constexpr int kAttributes = 131072;
    String body = "<div id='many'";
    for (int i = 0; i < kAttributes; ++i)
        body += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    body += "/>";
    // The least of a few loads: the first also pays the kit's one-time costs, and a busy
    // machine's caches slow any of them.
    ElementDocument* doc = nullptr;
    // Starts above any plausible reading, so the first run replaces it.
    double seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = zr_test::threadSeconds();
        // Each run loads a further document and the fixture keeps all three, so doc ends as the
        // last one.
        doc = LoadBody(body);
        seconds = std::min(seconds, zr_test::threadSeconds() - start);
    }
    std::cout << "131,072 attributes: " << seconds << " s of processor time\n";
    ASSERT_NE(doc, nullptr);
    Element* many = doc->GetElementById("many");
    ASSERT_NE(many, nullptr);
    // One more than the loop wrote, because the id counts as an attribute too.
    EXPECT_EQ(many->GetAttributes().Size(), kAttributes + 1);
    EXPECT_EQ(many->GetAttribute<int>("a" + std::to_string(kAttributes - 1), -1), kAttributes - 1);
    EXPECT_LT(seconds, 10.0);
}

TEST_F(DomTest, SetInnerRmlReplacesChildrenAndToleratesSpacedClosingTags) {
    ElementDocument* doc = LoadBody("<div id='window'><p>old</p></div>");
    Element* window = doc->GetElementById("window");
    // Both closing tags hold stray spaces. Were either not taken as a close, what follows would
    // nest inside that div and the count of three children would fail.
    window->SetInnerRML("<div id = 'bone'>< / div><div id = 'crown'></ div>text");
    ASSERT_EQ(window->GetNumChildren(), 3);
    EXPECT_EQ(window->GetChild(0)->GetId(), "bone");
    EXPECT_EQ(window->GetChild(1)->GetId(), "crown");
    EXPECT_EQ(window->GetChild(2)->GetText(), "text");
    EXPECT_EQ(doc->GetElementById("bone")->GetOwnerDocument(), doc);
    window->SetInnerRML("");
    EXPECT_EQ(window->GetNumChildren(), 0);
    window->SetInnerRML("Continue");
    EXPECT_EQ(window->GetInnerRML(), "Continue");
    // The one HTML entity our documents use, in text and in inner markup.
    window->SetInnerRML("Level&nbsp;1 &amp;nbsp;");
    // Entities are decoded once: "&amp;nbsp;" ends as the literal text "&nbsp;", where a second
    // pass would make it another no-break space.
    EXPECT_EQ(window->GetChild(0)->GetText(), "Level\u00a01 &nbsp;");
    EXPECT_EQ(LoadBody("<p id='p'>a&nbsp;b</p>")->GetElementById("p")->GetChild(0)->GetText(), "a\u00a0b");
}

TEST_F(DomTest, CreateElementAppendAndMove) {
    ElementDocument* doc = LoadBody("<div id='a'/><div id='b'/>");
    Element* a = doc->GetElementById("a");
    Element* b = doc->GetElementById("b");
    Element* made = doc->CreateElement("div");
    made->SetId("made");
    // The creator owns the first reference and the parent adds its own on append, so the creator's
    // can be dropped while the tree keeps the element alive.
    EXPECT_EQ(made->GetReferenceCount(), 1);
    a->AppendChild(made);
    EXPECT_EQ(made->GetReferenceCount(), 2);
    made->RemoveReference();
    EXPECT_EQ(doc->GetElementById("made"), made);
    b->AppendChild(made); // moves
    EXPECT_EQ(a->GetNumChildren(), 0);
    EXPECT_EQ(made->GetParentNode(), b);
    // A move swaps the old parent's reference for the new parent's, leaving the count at 1.
    EXPECT_EQ(made->GetReferenceCount(), 1);
    // Held elements outlive their removal from the tree.
    made->AddReference();
    EXPECT_TRUE(b->RemoveChild(made));
    EXPECT_EQ(made->GetParentNode(), nullptr);
    EXPECT_EQ(made->GetContext(), nullptr);
    EXPECT_EQ(made->GetId(), "made");
    // Drops the last reference, as the tree gave up its own on removal; the pointer must not be
    // used after this.
    made->RemoveReference();
    EXPECT_FALSE(b->RemoveChild(a));
}

TEST_F(DomTest, FactoryInstanceElementAppliesAttributes) {
    XMLAttributes attributes;
    attributes.Set("id", String("7"));
    attributes.Set("class", String("fragment"));
    // With a null parent the element belongs to no document, yet it can still parse inner markup
    // and search its own children. The caller releases it.
    Element* entry = Factory::InstanceElement(nullptr, "div", "div", attributes);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetId(), "7");
    EXPECT_EQ(entry->GetClassNames(), "fragment");
    entry->SetInnerRML("<span id='in'>x</span>");
    EXPECT_NE(entry->GetElementById("in"), nullptr);
    entry->RemoveReference();
}

// Wraps inner in the given number of divs: Nested(2, "x") gives "<div><div>x</div></div>", and
// zero levels give inner alone.
String Nested(int levels, const String& inner = "") {
    String rml;
    for (int i = 0; i < levels; ++i)
        rml += "<div>";
    rml += inner;
    for (int i = 0; i < levels; ++i)
        rml += "</div>";
    return rml;
}

TEST_F(DomTest, MalformedInputIsLoggedWithTheFileAndGivesNoDocument) {
    struct Case {
        const char* name;
        String rml;
        const char* logged;
    } cases[] = {
        {"ui/unclosed.rml", "<rml><body><div></body></rml>", "ui/unclosed.rml"},
        {"ui/notrml.rml", "<html><body/></html>", "not <rml>"},
        {"ui/empty.rml", "", "ui/empty.rml"},
        {"ui/garbage.rml", "<<<>>>", "malformed RML"},
        {"ui/boolean.rml", "<rml><body><select><option selected>x</option></select></body></rml>",
         "attribute 'selected' has no value"},
        {"ui/unquoted.rml", "<rml><body><div id=a/></body></rml>", "attribute 'id' is not quoted"},
        {"ui/deep.rml", "<rml><body>" + Nested(10000) + "</body></rml>", "ui/deep.rml: elements are nested"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the check for the present
        // one.
        system.messages.clear();
        files.Add(c.name, c.rml);
        EXPECT_EQ(context->LoadDocument(c.name), nullptr) << c.name;
        EXPECT_TRUE(system.Logged(c.logged, Log::LT_ERROR)) << c.name;
    }
    system.messages.clear();
    EXPECT_EQ(context->LoadDocument("ui/missing.rml"), nullptr);
    EXPECT_TRUE(system.Logged("ui/missing.rml", Log::LT_ERROR));
    // None of the failed loads above may leave a half-built document registered in the context.
    EXPECT_EQ(context->GetNumDocuments(), 0);

    ElementDocument* doc = LoadBody("<div id='w'/>");
    system.messages.clear();
    doc->GetElementById("w")->SetInnerRML("<div><b></div>");
    EXPECT_TRUE(system.Logged("malformed RML", Log::LT_ERROR));
}

TEST_F(DomTest, NestingIsCappedWhereverMarkupIsRead) {
    // Deep but within the cap: the document loads, lays out and draws.
    ElementDocument* doc = LoadBody(Nested(250, "<p id='leaf'>x</p>"));
    ASSERT_NE(doc, nullptr);
    context->Update();
    context->Render();
    ASSERT_NE(doc->GetElementById("leaf"), nullptr);
    // Inner markup counts the levels above its parent.
    Element* leaf = doc->GetElementById("leaf");
    system.messages.clear();
    // The leaf already stands under 250 divs, so ten more levels pass the cap while three do not.
    // The refused markup still costs the leaf its old text, hence zero children.
    leaf->SetInnerRML(Nested(10));
    EXPECT_EQ(leaf->GetNumChildren(), 0);
    EXPECT_TRUE(system.Logged("nested more than", Log::LT_ERROR));
    leaf->SetInnerRML(Nested(3));
    // One child, since the three divs sit inside one another.
    EXPECT_EQ(leaf->GetNumChildren(), 1);
}

TEST_F(DomTest, HeadTitleAndLinkedSheet) {
    // The link's href is resolved against the folder of the document, so "style/main.rcss" in
    // ui/menu.rml names this file.
    files.Add("ui/style/main.rcss", "div { width: 50px; }");
    ElementDocument* doc = Load("ui/menu.rml",
                                "<rml><head><title> Menu </title>"
                                "<link type='text/css' href='style/main.rcss'/></head>"
                                "<body id='body'><div id='d'/></body></rml>");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Menu");
    // The body tag's attributes land on the document element itself, so its id is the document's
    // id.
    EXPECT_EQ(doc->GetId(), "body");
    EXPECT_EQ(doc->GetElementById("d")->GetProperty("width")->ToString(), "50px");
}

} // namespace
