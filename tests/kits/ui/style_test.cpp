/*
 * Loads small documents with style sheets and checks which values their elements end up with, what
 * a malformed sheet logs, and how much work a state change costs. The fixture supplies the loading
 * calls, the context, the recorded log messages and an in-memory set of files. Most tests read a
 * property straight after a load or a change, without updating the context, so the getters
 * themselves must return current styles. The test that counts restyled elements does update and
 * render, so that deferred work falls inside its measurement.
 */
#include "WorkCount.h"
#include "UiFixture.h"
#include "thread_time.h"

#include <functional>
#include <iostream>
#include <map>
#include <string>

using namespace zrui;

namespace {

using StyleTest = UiFixture;

// Each case: a style sheet, and the width the element "t" ends with.
TEST_F(StyleTest, SpecificityAndSourceOrderDecide) {
    // The nesting decides the combinator cases: "t" is a child of .row and only a grandchild of
    // #outer, so ".row > p" matches it while "#outer > p" does not.
    const char* body = "<div id='outer' class='box'><div class='row'><p id='t' class='a b'>x</p></div></div>";
    struct Case {
        const char* rcss;
        const char* width;
    } cases[] = {
        {"p { width: 1px; }", "1px"},
        {"p { width: 1px; } p { width: 2px; }", "2px"},                  // later wins at equal specificity
        {".a { width: 3px; } p { width: 1px; }", "3px"},                 // class beats type
        {"#t { width: 4px; } .a.b { width: 3px; }", "4px"},              // id beats classes
        {"* { width: 5px; }", "5px"},                                    // universal
        {"div p { width: 6px; } p { width: 1px; }", "6px"},              // descendant adds a type
        {"#outer > p { width: 7px; } p { width: 1px; }", "1px"},         // not a child of #outer
        {".row > p { width: 8px; } p { width: 1px; }", "8px"},           // child
        {"#outer p { width: 9px; } .box .row p.a.b { width: 10px; }", "9px"}, // 1,0,1 beats 0,4,1
        {"p:hover { width: 11px; } p { width: 1px; }", "1px"},           // not hovered
        {"span { width: 12px; }", "auto"},                               // nothing matches
        {"p.a.c { width: 13px; }", "auto"},                              // all classes must be set
    };
    for (const Case& c : cases) {
        ElementDocument* doc = LoadBody(body, c.rcss);
        // Stops the test on a failed load, since the next line dereferences the document.
        ASSERT_NE(doc, nullptr) << c.rcss;
        EXPECT_EQ(doc->GetElementById("t")->GetProperty("width")->ToString(), c.width) << c.rcss;
    }
}

// Values set on the element, whether by its style attribute or by SetProperty, win even over an id
// rule. Removing one uncovers the sheet's value.
TEST_F(StyleTest, InlineStyleAndSetPropertyOverrideSheets) {
    ElementDocument* doc = LoadBody("<p id='t' style='width: 20px; height:3em'>x</p>", "#t { width: 1px; padding: 7px; }");
    Element* t = doc->GetElementById("t");
    EXPECT_EQ(t->GetProperty("width")->ToString(), "20px");
    // The value reads back in the unit it was written in: 3em is not turned into pixels here.
    EXPECT_EQ(t->GetProperty("height")->ToString(), "3em");
    EXPECT_TRUE(t->SetProperty("width", "50%"));
    EXPECT_EQ(t->GetProperty("width")->ToString(), "50%");
    // SetProperty had replaced the inline 20px, so one removal leaves nothing on the element and
    // the sheet's 1px shows, not the 20px.
    t->RemoveProperty("width");
    EXPECT_EQ(t->GetProperty("width")->ToString(), "1px");
    // With two values the first goes to top and bottom and the second to left and right, hence 2px
    // on the left and 1px at the bottom.
    EXPECT_TRUE(t->SetProperty("margin", "1px 2px"));
    EXPECT_EQ(t->GetProperty("margin-left")->ToString(), "2px");
    EXPECT_EQ(t->GetProperty("margin-bottom")->ToString(), "1px");
    // Removing a shorthand removes all of its longhands.
    struct Shorthand {
        const char* name;
        const char* value;
        const char* longhand;
        // What the longhand returns to after the removal: 7px comes from the sheet's padding,
        // while 0px and visible are defaults, as no rule here sets them.
        const char* from_sheet;
    } shorthands[] = {
        {"margin", "5px", "margin-left", "0px"},
        {"padding", "1px 2px 3px", "padding-right", "7px"},
        {"overflow", "hidden scroll", "overflow-y", "visible"},
    };
    for (const Shorthand& s : shorthands) {
        EXPECT_TRUE(doc->GetElementById("t")->SetProperty(s.name, s.value));
        // Shows that the shorthand took effect. Without this, the check after the removal would
        // also pass if setting it had done nothing.
        EXPECT_NE(t->GetProperty(s.longhand)->ToString(), s.from_sheet) << s.name;
        t->RemoveProperty(s.name);
        EXPECT_EQ(t->GetProperty(s.longhand)->ToString(), s.from_sheet) << s.name;
    }
    // A value that does not parse and an unknown name are both refused with false. Reading an
    // unknown name gives null, so chaining ToString onto it is valid for registered names only.
    EXPECT_FALSE(t->SetProperty("width", "wide"));
    EXPECT_FALSE(t->SetProperty("no-such-thing", "1"));
    EXPECT_EQ(t->GetProperty("no-such-thing"), nullptr);
}

TEST_F(StyleTest, PseudoClassesFollowElementState) {
    // The hover and active rules have equal specificity, so with both states set the later one,
    // active, decides: 3px rather than 2px. Focus sets the height instead, which lets it be
    // checked apart from the other two.
    ElementDocument* doc = LoadBody("<button id='b'>x</button>",
                                    "button { width: 1px; } button:hover { width: 2px; }"
                                    "button:active { width: 3px; } button:focus { height: 4px; }");
    Element* b = doc->GetElementById("b");
    EXPECT_EQ(b->GetProperty("width")->ToString(), "1px");
    b->SetPseudoClass("hover", true);
    EXPECT_EQ(b->GetProperty("width")->ToString(), "2px");
    b->SetPseudoClass("active", true);
    EXPECT_EQ(b->GetProperty("width")->ToString(), "3px");
    EXPECT_EQ(b->GetProperty("height")->ToString(), "auto");
    // Here the state comes from the element's own focus handling, not from a direct SetPseudoClass
    // call.
    b->Focus();
    EXPECT_TRUE(b->IsPseudoClassSet("focus"));
    EXPECT_EQ(b->GetProperty("height")->ToString(), "4px");
}

// A pseudo-class change of a list restyles what restyling the whole tree would: the list,
// what inherits from it, and the entries a selector picks by the list's pseudo-class.
TEST_F(StyleTest, APseudoClassChangeRestylesWhatAWholeRestyleWould) {
    // One sheet for each way a change can spread: a property that stays on the list, properties
    // its contents inherit, and rules that match only descendants, through both the descendant and
    // the child combinator.
    const char* sheets[] = {
        "#list:hover { width: 50px; } .item { width: 10px; }",
        "#list:hover { font-size: 30px; line-height: 2; } .item { width: 10px; }",
        "#list:hover .item { width: 20px; } #list:active > .item span { height: 7px; }",
    };
    for (const char* sheet : sheets) {
        SCOPED_TRACE(sheet);
        ElementDocument* doc = LoadBody("<div id='list'><div class='item'><span>a</span></div>"
                                        "<div class='item'><span>b</span></div></div>",
                                        sheet);
        Element* list = doc->GetElementById("list");
        // Width, height, font size and line height of every element of the list.
        const auto styles = [&] {
            std::vector<String> out;
            // A lambda cannot call itself by name, so a local type does the recursion. It visits
            // an element before its children, which gives two snapshots the same order and lets
            // them be compared entry by entry.
            struct Walk {
                std::vector<String>& out;
                void operator()(Element* e) {
                    out.push_back(e->GetTagName() + " " + e->GetProperty("width")->ToString() + " " +
                                  e->GetProperty("height")->ToString() + " " + std::to_string(e->GetFontSize()) +
                                  " " + std::to_string(e->GetLineHeight()));
                    for (int i = 0; i < e->GetNumChildren(); ++i)
                        (*this)(e->GetChild(i));
                }
            } walk{out};
            walk(list);
            return out;
        };
        const std::vector<String> before = styles();
        // The steps pass through hover alone, both states, hover alone again and none, so the list
        // ends in the state it started from.
        for (const auto& [pseudo, on] : {std::pair{"hover", true}, {"active", true}, {"active", false}, {"hover", false}}) {
            list->SetPseudoClass(pseudo, on);
            // This snapshot must be taken before the whole tree is marked. Taken after, it would
            // hold the full restyle's result and be compared with itself.
            const std::vector<String> changed = styles();
            // Marks the whole tree for its styles, without changing any.
            context->GetRootElement()->RemoveProperty("visibility");
            EXPECT_EQ(changed, styles()) << pseudo << " " << on;
        }
        // The loop compares two ways of restyling with each other. This catches a style that both
        // would leave behind once the states are off.
        EXPECT_EQ(styles(), before);
    }
}

// A hover, press or focus change restyles the elements it changes (and what a selector picks
// by them), not the whole page: the count is the same for a list of 50 entries as of 1,000.
TEST_F(StyleTest, AHoverPressOrFocusChangeRestylesAsManyElementsWhateverTheListsLength) {
    // Builds a list of the given length and returns, for each kind of change, how many styles were
    // computed because of it.
    const auto restyledPerChange = [&](int entries) {
        String items;
        for (int i = 0; i < entries; ++i)
            items += "<div class='item'><span>" + std::to_string(i) + "</span></div>";
        // The fixed height of 10px makes the mouse positions below predictable: y = 25 falls in
        // entry 2 and y = 35 in entry 3, counted from 0.
        ElementDocument* doc = LoadBody("<div id='list'>" + items + "</div>",
                                        ".item { height: 10px; tab-index: auto; } .item:hover { width: 50px; }"
                                        ".item:active { width: 60px; } .item:focus { width: 70px; }"
                                        ".item:hover span { height: 5px; }");
        // Settles the first styling and layout, so that their cost is not counted and the mouse
        // finds entries in place.
        context->Update();
        context->Render();
        std::map<String, std::size_t> counts;
        const auto count = [&](const String& change, const std::function<void()>& make) {
            // The counter is a running total, so each change is measured as a difference. Update
            // and Render run before the second reading to include work put off until then.
            const std::size_t before = zrui::testing::StylesComputed();
            make();
            context->Update();
            context->Render();
            counts[change] = zrui::testing::StylesComputed() - before;
        };
        // The pointer rests on an entry before counting starts, so the "hover" step measures a
        // move between two entries: one loses the state and the other gains it.
        context->ProcessMouseMove(5, 25, 0); // onto the page's third entry
        context->Update();
        count("hover", [&] { context->ProcessMouseMove(5, 35, 0); });
        count("press", [&] { context->ProcessMouseButtonDown(0, 0); });
        count("release", [&] { context->ProcessMouseButtonUp(0, 0); });
        // Entry 7 is not under the pointer, so the focus lands on a different entry from the
        // hovered one.
        count("focus", [&] { doc->GetElementById("list")->GetChild(7)->Focus(); });
        // Confirms that the mouse really reached entry 3. Counts of moves that hit nothing could
        // also be equal for both lengths.
        EXPECT_TRUE(doc->GetElementById("list")->GetChild(3)->IsPseudoClassSet("hover"));
        // Removes this list before the next run, whose mouse positions are meant for its own
        // entries.
        context->UnloadDocument(doc);
        context->Update();
        return counts;
    };
    const auto shortList = restyledPerChange(50);
    const auto longList = restyledPerChange(1000);
    EXPECT_EQ(shortList, longList);
    for (const auto& [change, restyled] : longList) {
        // Equal counts would also result if nothing were restyled at all, so each change must
        // compute at least one style.
        EXPECT_GE(restyled, 1u) << change;
        EXPECT_LE(restyled, 12u) << change; // the entries that changed, their contents and ancestors
    }
}

// Text alignment and font size pass down the tree, while width does not. Relative sizes are
// resolved against the parent.
TEST_F(StyleTest, InheritanceOfInheritedPropertiesOnly) {
    ElementDocument* doc = LoadBody("<div id='p'><div id='c'><p id='g'>x</p></div></div>",
                                    "#p { font-size: 20px; text-align: center; width: 30px; }"
                                    "#c { font-size: 1.5em; }");
    Element* g = doc->GetElementById("g");
    EXPECT_EQ(g->GetProperty("text-align")->ToString(), "center");
    EXPECT_EQ(g->GetProperty("width")->ToString(), "auto");
    EXPECT_FLOAT_EQ(doc->GetElementById("c")->GetFontSize(), 30.0f);
    // The child inherits the resolved size: 1.5 x 20 = 30 at #c, and still 30 at #g. Passing on
    // "1.5em" itself would give 45.
    EXPECT_FLOAT_EQ(g->GetFontSize(), 30.0f);
    // No line height is set in this sheet, so the default factor of 1.2 applies: 1.2 x 30 = 36.
    EXPECT_FLOAT_EQ(g->GetLineHeight(), 36.0f);
    // The context root passes its font size to every document.
    context->GetRootElement()->SetProperty("font-size", "1.3");
    // The 1.3 set on the root reaches the parent of #e by inheritance, so 20em becomes 20 x 1.3 =
    // 26.
    ElementDocument* em = LoadBody("<p id='e'>x</p>", "#e { font-size: 20em; }");
    EXPECT_FLOAT_EQ(em->GetElementById("e")->GetFontSize(), 26.0f);
}

TEST_F(StyleTest, HostRegisteredPropertiesReadBackByType) {
    // Registration has to come before the load, because a sheet's unknown properties are skipped
    // with a warning. Of the two flags, the first makes a property inherited; it is true for
    // tween-mode only.
    StyleSheetSpecification::RegisterProperty("tween-time", "0", false, false).AddParser("number");
    StyleSheetSpecification::RegisterProperty("tween-type", "backInOut", false, false).AddParser("string");
    StyleSheetSpecification::RegisterProperty("zr_fragment", "fragment.rml", false, false).AddParser("string");
    StyleSheetSpecification::RegisterProperty("tween-mode", "off", true, false).AddParser("keyword", "off, slide, fade");
    ElementDocument* doc = LoadBody("<div id='a'><p id='b'>x</p></div><div id='c'/>",
                                    "#a { tween-time: 12.5; tween-type: bounceInOut; tween-mode: fade; }"
                                    "#c { tween-time: nope; }");
    Element* a = doc->GetElementById("a");
    EXPECT_FLOAT_EQ(a->GetProperty<float>("tween-time"), 12.5f);
    // Reading a number as an integer drops the fraction: 12.5 gives 12.
    EXPECT_EQ(a->GetProperty<int>("tween-time"), 12);
    EXPECT_EQ(a->GetProperty<String>("tween-type"), "bounceInOut");
    EXPECT_EQ(a->GetProperty("tween-type")->unit, Property::STRING);
    // Not inherited: the child keeps the default; the inherited keyword is passed down.
    Element* b = doc->GetElementById("b");
    EXPECT_FLOAT_EQ(b->GetProperty<float>("tween-time"), 0.0f);
    EXPECT_EQ(b->GetProperty<String>("tween-type"), "backInOut");
    EXPECT_EQ(b->GetProperty<String>("tween-mode"), "fade");
    // A keyword also reads as its position in the registered list, counted from 0: off is 0, slide
    // 1, fade 2.
    EXPECT_EQ(b->GetProperty<int>("tween-mode"), 2);
    EXPECT_EQ(b->GetProperty<String>("zr_fragment"), "fragment.rml");
    // A value no parser accepts is logged and the default stays.
    EXPECT_FLOAT_EQ(doc->GetElementById("c")->GetProperty<float>("tween-time"), 0.0f);
    EXPECT_TRUE(system.Logged("invalid value 'nope' for property 'tween-time'", Log::LT_WARNING));
    EXPECT_TRUE(a->SetProperty("tween-time", "3"));
    EXPECT_FLOAT_EQ(a->GetProperty<float>("tween-time"), 3.0f);
}

// Each case breaks a sheet in one way and expects a message of the given level, while the document
// itself still loads.
TEST_F(StyleTest, MalformedSheetsAreLoggedAndTheRestApplies) {
    // A skipped rule or declaration is a warning; text lost to a broken structure is an error,
    // which the engine treats as a damaged file.
    struct Case {
        const char* rcss;
        const char* logged;
        Log::Type level;
    } cases[] = {
        {"p { width: 1px; } div {", "block not closed", Log::LT_ERROR},
        {"p > { width: 9px; } p { width: 1px; }", "invalid selector", Log::LT_WARNING},
        {"} p { width: 1px; }", "unexpected '}' skipped", Log::LT_WARNING},
        {"p { width 9px; width: 1px; }", "has no ':'", Log::LT_WARNING},
        {"/* open p { width: 9px; }", "unterminated comment", Log::LT_ERROR},
        {"p { width: 1px; } trailing", "rule without a block", Log::LT_ERROR},
        {"p { width: 1px; colour: red; }", "unknown property 'colour'", Log::LT_WARNING},
        {"p { width: 1px; width: wide; }", "invalid value 'wide'", Log::LT_WARNING},
        {"p:visited { width: 9px; } p { width: 1px; }", "invalid selector", Log::LT_WARNING},
        {"p { a { width: 9px; } } p { width: 1px; }", "nested block", Log::LT_WARNING},
        {"@media screen { p { width: 9px; } } p { width: 1px; }", "at-rule", Log::LT_WARNING},
    };
    for (const Case& c : cases) {
        // The messages pile up from load to load, so an error left by an earlier case would spoil
        // the checks of the next.
        system.messages.clear();
        ElementDocument* doc = LoadBody("<p id='t'>x</p>", c.rcss);
        ASSERT_NE(doc, nullptr) << c.rcss;
        EXPECT_TRUE(system.Logged(c.logged, c.level)) << c.rcss;
        EXPECT_EQ(system.Logged("", Log::LT_ERROR), c.level == Log::LT_ERROR) << c.rcss;
        EXPECT_TRUE(system.Logged("ui/doc")) << "names the file: " << c.rcss;
        const String width = doc->GetElementById("t")->GetProperty("width")->ToString();
        // Either the intact rule applies or the damage swallowed it, as the open comment does. The
        // 9px of the broken rules must never show.
        EXPECT_TRUE(width == "1px" || width == "auto") << c.rcss;
    }
}

// An element whose parent is destroyed while it is held elsewhere is a tree of its own:
// its styles no longer come from the rules that matched it below its old parent.
TEST_F(StyleTest, AnElementOrphanedByItsParentsDestructionIsStyledAnew) {
    ElementDocument* doc = LoadBody("<div id='parent'><p id='child'>x</p></div>",
                                    "div p { width: 5px; font-size: 30px; }");
    Element* parent = doc->GetElementById("parent");
    Element* child = doc->GetElementById("child");
    EXPECT_EQ(child->GetProperty("width")->ToString(), "5px");
    // Keeps the child alive when its parent goes; without this reference the two would be
    // destroyed together.
    child->AddReference();
    // From here on the parent pointer dangles and must not be used.
    doc->RemoveChild(parent); // the document held the parent's only reference
    EXPECT_EQ(child->GetParentNode(), nullptr);
    EXPECT_EQ(child->GetProperty("width")->ToString(), "auto");
    EXPECT_NE(child->GetFontSize(), 30.0f);
    // Placed again, it takes the styles of where it now stands.
    Element* other = doc->CreateElement("div");
    doc->AppendChild(other);
    // The caller owns a reference to a created element. It is given up only after the document has
    // taken its own, or the element would be destroyed too early.
    other->RemoveReference();
    other->AppendChild(child);
    // Gives back the reference taken above, now that the new parent holds the child.
    child->RemoveReference();
    EXPECT_EQ(child->GetProperty("width")->ToString(), "5px");
}

// A stray brace (one too many after the last rule, or between rules) loses no rule.
TEST_F(StyleTest, AStrayBraceIsAWarningNamingItsLineAndEveryRuleApplies) {
    ElementDocument* doc = LoadBody("<p id='p'>x</p><div id='d'/>", "p { width: 1px; }\n}\ndiv { width: 2px; }\n}\n");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetElementById("p")->GetProperty("width")->ToString(), "1px");
    EXPECT_EQ(doc->GetElementById("d")->GetProperty("width")->ToString(), "2px");
    EXPECT_TRUE(system.Logged(":2: unexpected '}' skipped", Log::LT_WARNING));
    EXPECT_TRUE(system.Logged(":4: unexpected '}' skipped", Log::LT_WARNING));
    EXPECT_FALSE(system.Logged("", Log::LT_ERROR));
}

// Each rule's line is counted on from the rule before: a sheet of many rules loads in
// linear time (counting from the start each time took minutes here).
TEST_F(StyleTest, ALargeSheetIsReadInOnePassWithEveryLineNumberRight) {
    constexpr int kRules = 131072;
    String rcss;
    rcss.reserve(kRules * 24);
    for (int i = 0; i < kRules; ++i) {
        rcss += i == 1000 ? "p > { width: 9px; }\n" : "#r" + std::to_string(i) + " { width: 1px; }\n";
    }
    // Left open on the last line, this comment gets the right number, 131,073, only if the count
    // holds through the whole sheet.
    rcss += "/* left open";
    // Measures this thread's processor time, not elapsed time, so other load on the machine hardly
    // affects the limit below.
    const double start = zr_test::threadSeconds();
    ElementDocument* doc = LoadBody("<p id='r7'>x</p>", rcss);
    const double seconds = zr_test::threadSeconds() - start;
    std::cout << "131,072 rules: " << seconds << " s of processor time\n";
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(system.Logged(":1001: invalid selector"));
    EXPECT_TRUE(system.Logged(":" + std::to_string(kRules + 1) + ": unterminated comment"));
    EXPECT_EQ(doc->GetElementById("r7")->GetProperty("width")->ToString(), "1px");
    EXPECT_LT(seconds, 30.0);
}

// The style text arrives in three pieces, before the comment, after it and in a CDATA section, and
// has to be read as one sheet.
TEST_F(StyleTest, StyleTextOnBothSidesOfAnXmlCommentIsRead) {
    ElementDocument* doc = LoadBody("<p id='a'>x</p><p id='b'>y</p>",
                                    "#a { width: 1px; } <!-- the buttons --> #b { width: 2px; }"
                                    "<![CDATA[ #b > * { width: 3px; } ]]>");
    EXPECT_EQ(doc->GetElementById("a")->GetProperty("width")->ToString(), "1px");
    EXPECT_EQ(doc->GetElementById("b")->GetProperty("width")->ToString(), "2px");
    // The only child of #b is its text, which the universal selector does not match, so the 3px
    // does not reach it.
    EXPECT_EQ(doc->GetElementById("b")->GetChild(0)->GetProperty("width")->ToString(), "auto");
    EXPECT_FALSE(system.Logged("", Log::LT_WARNING));
}

// Documents that link the same sheet share one parsed copy. A changed or removed file is noticed
// only after the cache is cleared.
TEST_F(StyleTest, StyleSheetCacheIsSharedUntilCleared) {
    files.Add("ui/shared.rcss", "p { width: 1px; }");
    // The link is relative to the document's folder: loaded from ui/, it names ui/shared.rcss.
    const String rml = "<rml><head><link type='text/css' href='shared.rcss'/></head><body><p id='t'/></body></rml>";
    Load("ui/one.rml", rml);
    Load("ui/two.rml", rml);
    EXPECT_EQ(files.TimesOpened("ui/shared.rcss"), 1);
    Factory::ClearStyleSheetCache();
    files.Add("ui/shared.rcss", "p { width: 2px; }");
    ElementDocument* three = Load("ui/three.rml", rml);
    // The count goes on across the replaced contents: one opening for the first two documents and
    // one after the clearing.
    EXPECT_EQ(files.TimesOpened("ui/shared.rcss"), 2);
    EXPECT_EQ(three->GetElementById("t")->GetProperty("width")->ToString(), "2px");
    files.Remove("ui/shared.rcss");
    // Removing the file is not enough: a cached copy would still serve the next document and no
    // error would be logged.
    Factory::ClearStyleSheetCache();
    system.messages.clear();
    // A style sheet that cannot be read costs the document its styles but does not make the load
    // fail.
    EXPECT_NE(Load("ui/four.rml", rml), nullptr);
    EXPECT_TRUE(system.Logged("could not read style sheet 'ui/shared.rcss'", Log::LT_ERROR));
}

} // namespace
