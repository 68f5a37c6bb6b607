/*
 * Drives a context with synthetic mouse and key input and checks which elements gain focus, hover
 * or a click. A page is loaded first, then input goes in through the context's Process calls, and
 * the results are read back as the focus or hover element, pseudo-classes and a log of the events
 * that reached a listener. Most tests share the page of buttons and its listener, and call Update
 * before the first input so that pointer positions meet laid-out boxes. The focus tests also cover
 * several documents at once, checking where the keys go when the focused document is hidden,
 * unloaded or detached.
 */
#include "UiFixture.h"

#include <map>

using namespace zrui;

namespace {

class InputTest : public UiFixture {
protected:
    // Records each event as "type:id of the target", for example "click:b", so one comparison
    // checks the kind, the target and the order of events together. The listener can sit on the
    // document, because it logs the target rather than the element it is attached to.
    struct Clicks : EventListener {
        void ProcessEvent(Event& event) override {
            log.push_back(event.GetType() + ":" + event.GetTargetElement()->GetId());
            // The default of -1 keeps a missing parameter apart from a real coordinate of 0.
            if (event.GetType() == "mousemove")
                last = {event.GetParameter<int>("mouse_x", -1), event.GetParameter<int>("mouse_y", -1)};
        }
        std::vector<String> log;
        // Written by mousemove alone, so clearing the log leaves the last position in place.
        Vector2i last;
    };
    // Three 100 x 50 buttons side by side at y 0, and a focusable div below them.
    ElementDocument* Buttons() {
        // The hover and active rules change only the height, to 51 and 52, which lets a test read
        // from one property which rule is in force. The active rule comes last with equal
        // specificity, so it wins while a button is both hovered and pressed.
        ElementDocument* doc = LoadBody(
            "<button id='a'/><div id='row'><button id='b'/><button id='hidden' style='display: none'/></div>"
            "<div id='d' style='tab-index: auto'/><button id='e'/>",
            "button { display: inline-block; width: 100px; height: 50px; tab-index: auto; }"
            "#row { display: inline-block; } #d { height: 20px; width: 100px; }"
            "button:hover { height: 51px; } button:active { height: 52px; }");
        // The listener is attached once, to the document, so the tests see a button's events only
        // because they bubble up to it. Events sent to the context root, or to another document,
        // leave no entry in the log.
        for (const char* event : {"click", "mousedown", "mouseup", "mousemove", "mouseover", "mouseout"})
            doc->AddEventListener(event, &clicks);
        return doc;
    }
    // GoogleTest builds a new fixture object for every test, so the log starts empty; within one
    // test it has to be cleared by hand between phases.
    Clicks clicks;
};

TEST_F(InputTest, TabOrderForwardBackwardAndWrapping) {
    ElementDocument* doc = Buttons();
    context->Update();
    EXPECT_EQ(context->GetFocusElement(), doc); // Show focuses the document
    // Each step starts from the focus the previous one left, so the table is one walk and its
    // order matters. Forward it visits a, b, d, e and wraps to a; backward it wraps from a to e.
    // Num Lock is mixed in with both directions to show that only the Shift bit decides the
    // direction.
    struct Step {
        int modifiers;
        const char* focus;
    } steps[] = {
        {Input::KM_NUMLOCK, "a"}, {Input::KM_NUMLOCK, "b"}, {0, "d"},
        {Input::KM_NUMLOCK, "e"}, {Input::KM_NUMLOCK, "a"}, // wraps; the hidden button is skipped
        {Input::KM_SHIFT, "e"},   {Input::KM_SHIFT, "d"},   {Input::KM_SHIFT | Input::KM_NUMLOCK, "b"},
        {Input::KM_SHIFT, "a"},   {Input::KM_SHIFT, "e"},
    };
    for (const Step& step : steps) {
        context->ProcessKeyDown(Input::KI_TAB, step.modifiers);
        // Ends the test on a null focus, since the next lines dereference it.
        ASSERT_NE(context->GetFocusElement(), nullptr);
        EXPECT_EQ(context->GetFocusElement()->GetId(), step.focus);
        EXPECT_TRUE(context->GetFocusElement()->IsPseudoClassSet("focus"));
    }
    // Shift+Tab from the document itself goes to the last element.
    doc->Focus();
    // With the document focused there is no current element to step back from, so the walk enters
    // at the end of the order, at e.
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_SHIFT);
    EXPECT_EQ(context->GetFocusElement()->GetId(), "e");
    // Other keys move nothing.
    context->ProcessKeyDown(Input::KI_UNKNOWN, 0);
    EXPECT_EQ(context->GetFocusElement()->GetId(), "e");
}

TEST_F(InputTest, ReturnClicksTheFocusedElementOnly) {
    ElementDocument* doc = Buttons();
    context->Update();
    context->ProcessKeyDown(Input::KI_RETURN, Input::KM_NUMLOCK);
    EXPECT_TRUE(clicks.log.empty()); // the document itself is not clicked
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_NUMLOCK);
    // Two Tabs go from the document to a and then to b, so the one expected entry names b. It also
    // shows that Return produces a click without any mousedown or mouseup.
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_NUMLOCK);
    context->ProcessKeyDown(Input::KI_RETURN, Input::KM_NUMLOCK);
    EXPECT_EQ(clicks.log, (std::vector<String>{"click:b"}));
    // Focus in another document: Return goes there, not here.
    clicks.log.clear();
    // The new document takes the focus when shown, so the first Tab enters it at x instead of
    // moving on from b. The listener is attached to the first document only, so an empty log after
    // Return means that nothing was clicked there.
    ElementDocument* other = LoadBody("<button id='x' style='tab-index: auto'/>");
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_NUMLOCK);
    EXPECT_EQ(context->GetFocusElement()->GetId(), "x");
    context->ProcessKeyDown(Input::KI_RETURN, 0);
    EXPECT_TRUE(clicks.log.empty());
    (void)doc;
    (void)other;
}

TEST_F(InputTest, ElementsAreFocusableOnlyWhenTheirDocumentSaysSo) {
    // A HUD button: clicked by the pointer, never reached by Tab or Return.
    ElementDocument* hud = LoadBody("<button id='menu-button'/>",
                                    "button { display: block; width: 100px; height: 50px; }");
    hud->AddEventListener("click", &clicks);
    context->Update();
    // No tab-index is set in this page, so Tab finds no element to go to and the focus stays on
    // the document, where Return clicks nothing.
    context->ProcessKeyDown(Input::KI_TAB, Input::KM_NUMLOCK);
    context->ProcessKeyDown(Input::KI_RETURN, Input::KM_NUMLOCK);
    EXPECT_EQ(context->GetFocusElement(), hud);
    EXPECT_TRUE(clicks.log.empty());
    context->ProcessMouseMove(10, 10, 0);
    context->ProcessMouseButtonDown(0, 0);
    context->ProcessMouseButtonUp(0, 0);
    EXPECT_EQ(context->GetFocusElement(), hud); // pressing it focuses its document only
    EXPECT_EQ(clicks.log, (std::vector<String>{"click:menu-button"}));
    // The log is not cleared before this key press, so a click caused by Return would show up as a
    // second entry.
    context->ProcessKeyDown(Input::KI_RETURN, Input::KM_NUMLOCK);
    EXPECT_EQ(clicks.log, (std::vector<String>{"click:menu-button"}));
}

// A page shown over the menu for a while (a loading picture) takes the focus;
// however it goes, the keys then reach the menu again. A focused button taken
// out of its page leaves the focus on that page.
TEST_F(InputTest, WhenTheFocusedDocumentOrElementGoesTheKeysReachTheDocumentFocusedBefore) {
    enum class Way { unloaded, hidden, takenOutOfTheRoot, focusedButtonRemoved };
    // Every round builds both pages afresh and unloads them at the end. The trace prints the way
    // as a number, from 0 for unloaded to 3 for focusedButtonRemoved.
    for (const Way way : {Way::unloaded, Way::hidden, Way::takenOutOfTheRoot, Way::focusedButtonRemoved}) {
        SCOPED_TRACE(static_cast<int>(way));
        ElementDocument* menu = Buttons();
        ElementDocument* over = LoadBody("<div id='picture'/>");
        context->Update();
        // The page shown last must hold the focus first, or the fall back to the menu below would
        // prove nothing.
        ASSERT_EQ(context->GetFocusElement(), over);
        switch (way) {
        case Way::unloaded: context->UnloadDocument(over); break;
        case Way::hidden: over->Hide(); break;
        case Way::takenOutOfTheRoot: context->GetRootElement()->RemoveChild(over); break;
        case Way::focusedButtonRemoved:
            // The covering page goes first so that the menu has the focus again; then its button e
            // is focused and removed. The focus must end on the menu document, not on the detached
            // button or the root.
            context->UnloadDocument(over);
            menu->GetElementById("e")->Focus();
            menu->RemoveChild(menu->GetElementById("e"));
            break;
        }
        EXPECT_EQ(context->GetFocusElement(), menu);
        EXPECT_TRUE(menu->IsPseudoClassSet("focus"));
        // Tab from the document reaches a in all four ways, even with e removed, and Return then
        // clicks it. This checks that the keys really arrive, beyond what GetFocusElement reports.
        context->ProcessKeyDown(Input::KI_TAB, Input::KM_NUMLOCK);
        context->ProcessKeyDown(Input::KI_RETURN, Input::KM_NUMLOCK);
        EXPECT_EQ(clicks.log, (std::vector<String>{"click:a"}));
        clicks.log.clear();
        context->UnloadDocument(menu);
        // In the other two ways the covering page is still loaded, only hidden or detached from
        // the root, and would otherwise be carried into the next round.
        if (way != Way::unloaded && way != Way::focusedButtonRemoved)
            context->UnloadDocument(over);
        EXPECT_EQ(context->GetFocusElement(), context->GetRootElement()) << "no document left to take it";
        context->Update();
    }
}

// Documents hidden while the focus falls back keep their places in the focus history: shown
// again, they take the keys when the documents focused after them go. Each step: show with
// the focus ('S') or without ('s'), or hide ('h'), a document; then where the keys go ('-':
// the root).
TEST_F(InputTest, TheFocusFallsBackToTheLatestShownDocumentHiddenOnesIncluded) {
    struct Step {
        char action, document, focus;
    };
    // In "three", hiding B leaves the focus on C; hiding C then skips the hidden B and falls back
    // to A. B is shown without the focus, so A keeps it, but hiding A finds B again through its
    // old place in the history. In "none shown" the root has the focus, and showing A without the
    // focus does not take it from there.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"three", {{'S', 'A', 'A'}, {'S', 'B', 'B'}, {'S', 'C', 'C'}, {'h', 'B', 'C'}, {'h', 'C', 'A'},
                   {'s', 'B', 'A'}, {'h', 'A', 'B'}}},
        {"two", {{'S', 'A', 'A'}, {'S', 'B', 'B'}, {'h', 'B', 'A'}, {'s', 'B', 'A'}, {'h', 'A', 'B'}}},
        {"shown again after the one below took the keys",
         {{'S', 'A', 'A'}, {'S', 'B', 'B'}, {'S', 'C', 'C'}, {'h', 'C', 'B'}, {'s', 'C', 'B'}, {'h', 'B', 'C'},
          {'h', 'C', 'A'}}},
        {"none shown", {{'S', 'A', 'A'}, {'S', 'B', 'B'}, {'h', 'A', 'B'}, {'h', 'B', '-'}, {'s', 'A', '-'}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<char, ElementDocument*> documents;
        for (const char name : {'A', 'B', 'C'}) {
            const String path = String("ui/") + name + ".rml";
            files.Add(path, "<rml><body/></rml>");
            documents[name] = context->LoadDocument(path); // loaded hidden
            ASSERT_NE(documents[name], nullptr);
            // The documents are added to the fixture's held list, from which references are
            // dropped.
            held.push_back(documents[name]);
        }
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            ElementDocument* document = documents.at(step.document);
            switch (step.action) {
            case 'S': document->Show(); break;
            // NONE shows the document without moving the focus to it, in contrast to the plain
            // Show above.
            case 's': document->Show(ElementDocument::NONE); break;
            case 'h': document->Hide(); break;
            }
            // The '-' has to be handled before the lookup, as documents.at would throw for a key
            // that names no document.
            Element* expected = step.focus == '-' ? context->GetRootElement() : documents.at(step.focus);
            EXPECT_EQ(context->GetFocusElement(), expected) << "after step " << i + 1;
        }
        // All three are unloaded, shown or hidden, so that no case inherits focus history from the
        // one before.
        for (auto& [name, document] : documents)
            context->UnloadDocument(document);
        context->Update();
    }
}

TEST_F(InputTest, HoverActiveAndClickOnThePressedElementOnly) {
    ElementDocument* doc = Buttons();
    context->Update();
    Element* a = doc->GetElementById("a");
    Element* b = doc->GetElementById("b");
    context->ProcessMouseMove(10, 10, 0);
    EXPECT_TRUE(a->IsPseudoClassSet("hover"));
    // Hover applies to the whole chain of ancestors, so the document has it along with the button
    // under the pointer.
    EXPECT_TRUE(doc->IsPseudoClassSet("hover"));
    EXPECT_EQ(clicks.last, (Vector2i{10, 10}));
    EXPECT_EQ(context->GetHoverElement(), a);
    // The new height is read without an Update in between, so the style must already reflect the
    // hover.
    EXPECT_FLOAT_EQ(a->GetProperty("height")->Get<float>(), 51);

    // Press and release on a: mousedown, mouseup, click; focus moves to a.
    clicks.log.clear();
    context->ProcessMouseButtonDown(0, 0);
    EXPECT_TRUE(a->IsPseudoClassSet("active"));
    EXPECT_EQ(context->GetFocusElement(), a);
    EXPECT_FLOAT_EQ(a->GetProperty("height")->Get<float>(), 52);
    context->ProcessMouseButtonUp(0, 0);
    EXPECT_FALSE(a->IsPseudoClassSet("active"));
    EXPECT_EQ(clicks.log, (std::vector<String>{"mousedown:a", "mouseup:a", "click:a"}));

    // Press on a, release on b: no click anywhere.
    clicks.log.clear();
    context->ProcessMouseButtonDown(0, 0);
    // The point x 150 lies in b, which spans 100 to 200. Hover moves to b at once, while active
    // stays on a, the element that was pressed, until the button is released.
    context->ProcessMouseMove(150, 10, 0);
    EXPECT_FALSE(a->IsPseudoClassSet("hover"));
    EXPECT_TRUE(b->IsPseudoClassSet("hover"));
    EXPECT_TRUE(a->IsPseudoClassSet("active"));
    context->ProcessMouseButtonUp(0, 0);
    // The order is fixed: the old element gets mouseout before the new one gets mouseover, and
    // mousemove follows. The mouseup goes to the element under the pointer, and a click would need
    // press and release on the same element.
    EXPECT_EQ(clicks.log, (std::vector<String>{"mousedown:a", "mouseout:a", "mouseover:b", "mousemove:b",
                                               "mouseup:b"}));

    // Other buttons press and release but never click.
    clicks.log.clear();
    context->ProcessMouseButtonDown(1, 0);
    context->ProcessMouseButtonUp(1, 0);
    EXPECT_EQ(clicks.log, (std::vector<String>{"mousedown:b", "mouseup:b"}));

    // Over nothing: events go to the context root, not the document.
    clicks.log.clear();
    // The point is inside the context but outside the document's box, so no element is hovered.
    // The missing mousemove in the log shows that the event did not pass through the document.
    context->ProcessMouseMove(1000, 700, 0);
    EXPECT_EQ(context->GetHoverElement(), nullptr);
    EXPECT_FALSE(doc->IsPseudoClassSet("hover"));
    EXPECT_EQ(clicks.log, (std::vector<String>{"mouseout:b"}));
}

TEST_F(InputTest, ClickThatUnloadsItsDocumentAndHiddenDocumentsTakeNoInput) {
    ElementDocument* doc = Buttons();
    context->Update();
    // A local class cannot use the fixture's members or the test's variables, so the context and
    // document are handed over as its own pointers. Its handler unloads the document while that
    // document's click is still being handled.
    struct Closer : EventListener {
        void ProcessEvent(Event&) override {
            context->UnloadDocument(doc);
        }
        Context* context;
        ElementDocument* doc;
    } closer;
    closer.context = context;
    closer.doc = doc;
    doc->GetElementById("a")->AddEventListener("click", &closer);
    context->ProcessMouseMove(10, 10, 0);
    context->ProcessMouseButtonDown(0, 0);
    context->ProcessMouseButtonUp(0, 0);
    // Checked before any Update: the document count, the hover and the focus must all have let go
    // of the document as soon as the release returns.
    EXPECT_EQ(context->GetNumDocuments(), 0);
    EXPECT_EQ(context->GetHoverElement(), nullptr);
    EXPECT_EQ(context->GetFocusElement(), context->GetRootElement());
    clicks.log.clear();
    // These points lay on button a a moment ago. The listener is still attached to the unloaded
    // document, so an entry in the log would mean that it still receives input.
    context->ProcessMouseMove(11, 11, 0);
    context->ProcessMouseButtonDown(0, 0);
    context->ProcessMouseButtonUp(0, 0);
    context->ProcessKeyDown(Input::KI_RETURN, 0);
    EXPECT_TRUE(clicks.log.empty());
    context->Update();
    // Cleared so that the count covers this one frame, in which no geometry may be left from the
    // unloaded page.
    render.Clear();
    context->Render();
    EXPECT_EQ(render.Count(zrui::testing::RecordingRenderInterface::Call::GEOMETRY), 0);
}

} // namespace
