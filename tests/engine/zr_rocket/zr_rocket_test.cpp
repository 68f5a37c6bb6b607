/*
 * Drives a zr_Rocket through a fake platform and checks what arrives in its UI context. The input
 * tests set the mouse, buttons, wheel, keys or pads on the fake, call update() for each step, and
 * read the events back as text lines from an InputJournal. The document tests load pages by id and
 * check the load errors, the broadcast on close, and which listeners survive a reload. A journal
 * keeps its lines until take() is called, so the tests take them between steps to see one step at
 * a time.
 */
#include "rocket_test_support.h"

#include "zr_message/src/zr_messages.h"

#include <stdexcept>

namespace {

using zr_test::BroadcastRecorder;
using zr_test::RocketFixture;

// Every input event reaching the context (heard first, on the way down), as a line of text.
class InputJournal : public zrui::EventListener {
public:
    explicit InputJournal(zrui::Context* context) : context(context) {
        for (const char* type : types) {
            context->AddEventListener(type, this, true);
        }
    }
    ~InputJournal() override {
        // Removal needs the same type, listener and capture flag as the registration. The context
        // must still exist here, so a journal has to be destroyed before the rocket that owns the
        // context; as a local of a test body it goes before the fixture does.
        for (const char* type : types) {
            context->RemoveEventListener(type, this, true);
        }
    }
    void ProcessEvent(zrui::Event& event) override {
        const zrui::String& type = event.GetType();
        std::string line = type;
        if (type == "mousemove") {
            line += " " + std::to_string(event.GetParameter("mouse_x", -1)) + "," +
                    std::to_string(event.GetParameter("mouse_y", -1));
        } else if (type == "mousedown" || type == "mouseup") {
            line += " " + std::to_string(event.GetParameter("button", -1));
        } else if (type == "mousescroll") {
            line += " " + std::to_string(event.GetParameter("wheel_delta", 0));
        } else if (type == "keydown") {
            line += event.GetParameter("key_identifier", 0) == zrui::Input::KI_TAB ? " tab" : " return";
            line += event.GetParameter("shift_key", 0) ? " shift" : "";
            line += event.GetParameter("num_lock_key", 0) ? " numlock" : "";
        }
        lines.push_back(line);
    }
    // The lines of the given type, then forgets everything.
    std::vector<std::string> take(const std::string& type) {
        std::vector<std::string> picked;
        for (const std::string& line : lines) {
            // A prefix match, so "mouse" picks moves, presses, releases and scrolls in the order
            // they came, while "mousemove" picks the moves alone.
            if (line.rfind(type, 0) == 0) {
                picked.push_back(line);
            }
        }
        // Lines of other types go too, so a later take() can't return events from an earlier step.
        lines.clear();
        return picked;
    }

    static constexpr const char* types[] = {"mousemove", "mousedown", "mouseup", "mousescroll", "keydown"};
    zrui::Context* context;
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST(ZrRocketResize, RootFontSizeAndContextFollowTheScreen) {
    struct Case {
        double width, height;
        float fontSize;
    };
    // The expected sizes agree with width / 960 rounded to one decimal: 1280 gives 1.333 and so
    // 1.3, 1920 gives 2.0. The 320 wide screen would come to 0.3 that way but must get 0.5.
    for (const Case& c : {Case{1280, 720, 1.3f}, Case{960, 720, 1.0f}, Case{320, 180, 0.5f}, Case{1920, 1080, 2.0f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        zr_test::ScopedTraits traits;
        auto fake = std::make_unique<zr_test::FakeRocketPlatform>();
        // The screen size has to be set before the fake is moved into the rocket. No update()
        // follows, so the constructor alone must set the font size and the dimensions.
        fake->screen = {c.width, c.height};
        zr_Rocket rocket(std::move(fake));
        const zrui::Property* size = rocket.getContext()->GetRootElement()->GetProperty("font-size");
        ASSERT_NE(size, nullptr);
        EXPECT_FLOAT_EQ(size->number, c.fontSize);
        EXPECT_EQ(rocket.getContext()->GetDimensions(), (zrui::Vector2i{static_cast<int>(c.width), static_cast<int>(c.height)}));
        EXPECT_EQ(rocket.getContext()->GetName(), "main");
    }
}

TEST_F(RocketFixture, MouseMovesFromTheCentreOriginToTheTopLeft) {
    InputJournal journal(rocket->getContext());
    struct Case {
        vexl::Vec2 mouse;
        const char* line;
    };
    // The centre, 640,360, is added before the fraction is cut: -3.2 + 360 is 356.8 and gives 356,
    // whereas cutting -3.2 to -3 first would give 357. The y axis isn't flipped, as -360 maps to
    // the top row 0.
    for (const Case& c : {Case{{0, 0}, "mousemove 640,360"}, Case{{-640, -360}, "mousemove 0,0"},
                          Case{{10.7, -3.2}, "mousemove 650,356"}}) {
        platform->mouse = c.mouse;
        rocket->update();
        EXPECT_EQ(journal.take("mousemove"), Lines{c.line});
    }
}

// In the step a quit comes in, nothing more is asked of the UI: a page of many
// entries would otherwise be styled and laid out once more before the end.
TEST_F(RocketFixture, OnceQuittingTheModuleTakesNoInputAndLeavesTheContextAsItIs) {
    InputJournal journal(rocket->getContext());
    writeDocument("page.rml", "<p>page</p>");
    rocket->loadDocument(1, "page.rml");
    rocket->unloadDocument(1); // leaves the tree at the context's next update
    zrui::Element* root = rocket->getContext()->GetRootElement();
    ASSERT_EQ(root->GetNumChildren(), 1);
    platform->quit = true;
    platform->keys = {vexl::keyboard::Tab};
    platform->buttonEvents = {{vexl::mouse::Left, true}};
    rocket->update();
    EXPECT_EQ(journal.take("mousemove"), Lines{});
    EXPECT_EQ(journal.take("keydown"), Lines{});
    EXPECT_EQ(root->GetNumChildren(), 1);
    platform->quit = false;
    // The Tab press was not used up by the quitting step, so it arrives now, and the page leaves
    // the tree in the same step.
    rocket->update();
    EXPECT_EQ(journal.take("keydown"), Lines{"keydown tab numlock"});
    EXPECT_EQ(root->GetNumChildren(), 0);

    // A quit that comes in while an input is handled ends the step's UI work there.
    struct Quitter : zrui::EventListener {
        explicit Quitter(zr_test::FakeRocketPlatform& platform) : platform(platform) {}
        void ProcessEvent(zrui::Event&) override { platform.quit = true; }
        zr_test::FakeRocketPlatform& platform;
    } quitter(*platform);
    rocket->getContext()->AddEventListener("keydown", &quitter, true);
    rocket->loadDocument(2, "page.rml");
    rocket->unloadDocument(2);
    // Tab's handler sets the quit, so Return, which would come next, must not be sent, and the
    // unloaded page stays in the tree because the context isn't updated.
    platform->keys = {vexl::keyboard::Tab, vexl::keyboard::Return};
    rocket->update();
    EXPECT_EQ(journal.take("keydown"), Lines{"keydown tab numlock"});
    EXPECT_EQ(root->GetNumChildren(), 1);
    rocket->getContext()->RemoveEventListener("keydown", &quitter, true);
}

TEST_F(RocketFixture, ButtonEventsReachTheContextInOrder) {
    InputJournal journal(rocket->getContext());
    using vexl::mouse::Button;
    struct Step {
        std::vector<vexl::MouseButtonEvent> events;
        Lines ui;
    };
    // The rows share one rocket and build on each other: the Right release is expected only
    // because the row before pressed it. The empty second row shows that a held button isn't sent
    // again.
    const Step steps[] = {
        {{{Button::Left, true}}, {"mousedown 0"}},
        {{}, {}},
        {{{Button::Left, false}}, {"mouseup 0"}},
        // A quick click inside one step, then a second one: each press and release.
        {{{Button::Left, true}, {Button::Left, false}, {Button::Left, true}, {Button::Left, false}},
         {"mousedown 0", "mouseup 0", "mousedown 0", "mouseup 0"}},
        {{{Button::Right, true}, {Button::Middle, true}}, {"mousedown 1", "mousedown 2"}},
        {{{Button::Right, false}}, {"mouseup 1"}},
        {{{Button::Middle, false}}, {"mouseup 2"}},
        // A release whose press the UI never saw (it went to the intro) is dropped.
        {{{Button::Left, false}}, {}},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        platform->buttonEvents = step.events;
        rocket->update();
        Lines events = journal.take("mouse");
        std::erase_if(events, [](const std::string& l) { return l.rfind("mousemove", 0) == 0; });
        EXPECT_EQ(events, step.ui);
    }
}

TEST_F(RocketFixture, WheelNotchesAreNegatedAndTruncated) {
    InputJournal journal(rocket->getContext());
    struct Case {
        double wheel;
        Lines events;
    };
    // The sign is turned and the fraction cut toward zero: -2.5 becomes 2.5 and then 2. A wheel of
    // 0.5 still sends an event, with delta 0, while a wheel of exactly 0 sends none.
    for (const Case& c : {Case{1, {"mousescroll -1"}}, Case{-2.5, {"mousescroll 2"}}, Case{0.5, {"mousescroll 0"}},
                          Case{0, {}}}) {
        SCOPED_TRACE(c.wheel);
        platform->wheel = c.wheel;
        rocket->update();
        EXPECT_EQ(journal.take("mousescroll"), c.events);
    }
}

TEST_F(RocketFixture, ControllerStickScrollsTheCreditsOneNotchPerStep) {
    InputJournal journal(rocket->getContext());
    platform->mouse = {100, 100};
    platform->pads.push_back({{}, 1.0f});
    bool credits = false;
    // The lambda refers to the local flag, so it must not be called once this test body has ended.
    zr_Rocket::creditsPageShown = [&credits] { return credits; };

    // Two steps with the stick held down away from the credits must store nothing either, or the
    // first credits step below would already scroll.
    rocket->update();
    rocket->update();
    EXPECT_EQ(journal.take("mousescroll"), Lines{}) << "only on the credits page";

    credits = true;
    // Accumulator after each step: 1.5, 2.0 (one notch), 2.5 (one notch), 3.0 (one notch).
    const Lines expected[] = {{}, {"mousescroll 1"}, {"mousescroll 1"}, {"mousescroll 1"}};
    for (const Lines& notches : expected) {
        rocket->update();
        Lines lines = journal.take("mouse");
        Lines scrolls;
        for (const std::string& line : lines) {
            if (line.rfind("mousescroll", 0) == 0) {
                scrolls.push_back(line);
            }
        }
        EXPECT_EQ(scrolls, notches);
        // The real pointer position comes first, 640 + 100 and 360 + 100, and is sent again on
        // each of these steps, so the jump to the centre lasts only for the notch.
        if (!notches.empty()) {
            // The pointer goes to the screen centre for the notch.
            EXPECT_EQ(lines, (Lines{"mousemove 740,460", "mousemove 640,360", "mousescroll 1"}));
        }
    }
    // Released at 3.0 pending: notches at 3.0 and 2.0, then nothing once at most 1.
    platform->pads[0].stickDown = 0.0f;
    int notches = 0;
    for (int i = 0; i < 5; ++i) {
        rocket->update();
        notches += static_cast<int>(journal.take("mousescroll").size());
    }
    EXPECT_EQ(notches, 2);
}

TEST_F(RocketFixture, KeyboardAndControllerRowsSendOneKeyDownEach) {
    writeDocument("keys.rml", "<p>keys</p>");
    rocket->loadDocument(1, "keys.rml");
    InputJournal journal(rocket->getContext());
    using vexl::controller::Button;
    namespace key = vexl::keyboard;
    struct Case {
        const char* name;
        std::set<key::Key> keys;
        std::set<char> names;
        std::vector<std::set<Button>> pads;
        Lines events;
    };
    // Each case runs one step. Down and s belong to the same row and give a single event, but
    // keyboard and controller count separately: Return with A gives two. The events come as
    // forward tab, return, then back tab, whichever keys are held; the last case holds Right,
    // Return and Up to show it.
    const Case cases[] = {
        {"Down and s", {key::Down}, {'s'}, {}, {"keydown tab numlock"}},
        {"d", {}, {'d'}, {}, {"keydown tab numlock"}},
        {"Space", {key::Space}, {}, {}, {"keydown return numlock"}},
        {"Return and A", {key::Return}, {}, {{Button::A}}, {"keydown return numlock", "keydown return numlock"}},
        {"Left and w", {key::Left}, {'w'}, {}, {"keydown tab shift"}},
        {"a", {}, {'a'}, {}, {"keydown tab shift"}},
        {"stick down, up", {}, {}, {{Button::LeftStickYInverted, Button::DPadDown}, {Button::LeftStickY}},
         {"keydown tab numlock", "keydown tab shift"}},
        {"every row", {key::Right, key::Return, key::Up}, {}, {},
         {"keydown tab numlock", "keydown return numlock", "keydown tab shift"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform->keys = c.keys;
        platform->names = c.names;
        platform->pads.clear();
        for (const auto& pressed : c.pads) {
            platform->pads.push_back({pressed, 0.0f});
        }
        rocket->update();
        EXPECT_EQ(journal.take("keydown"), c.events);
    }
    // The row stopped at Down, so the press of "s" is still there for its owner.
    platform->keys = {key::Down};
    platform->names = {'s'};
    // Queries recorded in the cases above must go, or the count of "s" below would include them.
    platform->keyQueries.clear();
    rocket->update();
    EXPECT_EQ(platform->names.count('s'), 1u);
    EXPECT_EQ(std::count(platform->keyQueries.begin(), platform->keyQueries.end(), "s"), 0);
}

TEST_F(RocketFixture, ADocumentWhoseStyleSheetIsMissingOrLostRulesIsAnErrorNamingTheSheet) {
    struct Case {
        const char* sheet; // null: no such file
        std::string error; // empty: the document loads
    } cases[] = {
        {nullptr, "Couldn't load ui/page0.rml: could not read style sheet 'ui/sheet0.rcss'"},
        {"", "Couldn't load ui/page1.rml: could not read style sheet 'ui/sheet1.rcss'"},
        {"garbage \x01\x02 not a sheet", "Couldn't load ui/page2.rml: ui/sheet2.rcss:1: rule without a block"},
        {"p { width: 1px; }\nbutton { width:", "Couldn't load ui/page3.rml: ui/sheet3.rcss:2: block not closed"},
        {"p { colour: red; width: wide; }", ""},
        {"p { width: 1px; }\n}\n", ""}, // a stray brace loses no rule
        {"p { width: 1px; }\n/* open\np { width: 2px; }", "Couldn't load ui/page6.rml: ui/sheet6.rcss:2: unterminated comment"},
    };
    // The index serves as document id and is built into the file names, and the expected errors
    // spell those names out. A row added in the middle therefore means renumbering the errors
    // after it.
    for (std::uint32_t k = 0; k < std::size(cases); ++k) {
        const std::string sheet = "sheet" + std::to_string(k) + ".rcss";
        const std::string page = "page" + std::to_string(k) + ".rml";
        SCOPED_TRACE(page);
        if (cases[k].sheet) {
            dir.write("ui/" + sheet, cases[k].sheet);
        }
        dir.write("ui/" + page, "<rml><head><link type='text/css' href='" + sheet +
                                    "'/></head><body><button id='start'>Start</button></body></rml>");
        if (cases[k].error.empty()) {
            EXPECT_NE(rocket->loadDocument(k, page), nullptr);
            rocket->unloadDocument(k);
            continue;
        }
        try {
            rocket->loadDocument(k, page);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), cases[k].error);
        }
        EXPECT_FALSE(rocket->isDocumentLoaded(k));
        EXPECT_EQ(rocket->getContext()->GetNumDocuments(), 0);
    }
}

TEST_F(RocketFixture, DocumentsByIdLoadOnceAndUnknownIdsAreErrors) {
    writeDocument("menu.rml", "<p id='x'>menu</p>");
    zrui::ElementDocument* first = rocket->loadDocument(3, "menu.rml");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(first->GetSourceURL(), "ui/menu.rml");
    EXPECT_EQ(rocket->loadDocument(3, "other.rml"), first) << "the id decides, not the name";
    EXPECT_EQ(rocket->getDocument(3), first);
    EXPECT_TRUE(rocket->isDocumentLoaded(3));

    try {
        rocket->loadDocument(4, "missing.rml");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't load ui/missing.rml");
    }
    // The largest 32-bit id shows that ids are printed unsigned; as a signed number it would read
    // -1.
    for (const auto& [id, text] : {std::pair<std::uint32_t, const char*>{5, "Document with id '5' could not be found"},
                                   {4294967295u, "Document with id '4294967295' could not be found"}}) {
        EXPECT_FALSE(rocket->isDocumentLoaded(id));
        try {
            rocket->getDocument(id);
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    rocket->unloadDocument(3);
    rocket->unloadDocument(3); // nothing left: nothing happens
    EXPECT_FALSE(rocket->isDocumentLoaded(3));
    rocket->update();
    EXPECT_EQ(rocket->getContext()->GetNumDocuments(), 0);
}

TEST_F(RocketFixture, ClickOnCloseBroadcastsTheDocumentId) {
    // The second id only begins with close, so a prefix match in the module would be caught by the
    // click on it.
    writeDocument("dialog.rml", "<div id='close'>x</div><div id='closed'>y</div>");
    BroadcastRecorder closed(ZR_MESSAGE_UI_DOCUMENT_CLOSED);
    zrui::ElementDocument* document = rocket->loadDocument(7, "dialog.rml");

    document->GetElementById("closed")->Click();
    EXPECT_TRUE(closed.messages.empty());

    document->GetElementById("close")->Click();
    ASSERT_EQ(closed.messages.size(), 1u);
    const zr_MessageArgument* argument = closed.messages[0].findArgument("document");
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(argument->value.type, ZR_TYPE_UINT);
    EXPECT_EQ(argument->value.getValue<std::uint32_t>(), 7u);
    EXPECT_FALSE(closed.messages[0].propagate);
    EXPECT_TRUE(rocket->isDocumentLoaded(7)) << "the module leaves the document to its owner";
}

// Counts the clicks it hears.
struct ClickCounter : zrui::EventListener {
    void ProcessEvent(zrui::Event&) override { ++clicks; }
    int clicks = 0;
};

TEST_F(RocketFixture, ListenerRegistrationsOutliveReloads) {
    writeDocument("list.rml", "<div id='item'>item</div>");
    BroadcastRecorder reloaded(ZR_MESSAGE_UI_DOCUMENTS_RELOADED);
    // Expected clicks after the first Click() and after the one that follows the reload: early 0
    // then 1, kept 1 then 2, removed 0 and 0, other 1 then 2. The counters aren't reset in
    // between.
    ClickCounter early, kept, removed, other;
    rocket->addEventListener(9, "click", &early, false); // before the document exists
    rocket->loadDocument(9, "list.rml");
    rocket->addEventListener(9, "click", &kept, false);
    rocket->addEventListener(9, "click", &removed, false);
    rocket->addEventListener(9, "mouseover", &removed, false);
    rocket->addEventListener(9, "click", &other, true);
    rocket->removeEventListener(9, "click", &removed, false);
    rocket->removeEventListener(9, "click", &other, false); // another capture flag: not this one

    rocket->getDocument(9)->GetElementById("item")->Click();
    EXPECT_EQ(early.clicks, 0) << "added before the load: applied only by a reload";
    EXPECT_EQ(kept.clicks, 1);
    EXPECT_EQ(removed.clicks, 0);
    EXPECT_EQ(other.clicks, 1);

    rocket->reloadDocuments();
    ASSERT_EQ(reloaded.messages.size(), 1u);
    const zr_MessageArgument* argument = reloaded.messages[0].findArgument("document");
    ASSERT_NE(argument, nullptr);
    // A reload sends the hash of "all" under the same argument name that carries an unsigned id
    // when one document is closed, so code that handles both messages must look at the type first.
    EXPECT_EQ(argument->value.type, ZR_TYPE_STRING_HASH);
    EXPECT_EQ(argument->value.getValue<zr_StringHash>(), zr_StringHash("all"));

    rocket->getDocument(9)->GetElementById("item")->Click();
    EXPECT_EQ(early.clicks, 1);
    EXPECT_EQ(kept.clicks, 2);
    EXPECT_EQ(removed.clicks, 0);
    EXPECT_EQ(other.clicks, 2);
}

} // namespace
