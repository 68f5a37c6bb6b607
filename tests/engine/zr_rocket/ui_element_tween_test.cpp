#include "element_fixture.h"

#include <cmath>

namespace {

using zr_test::ElementFixture;
using zr_test::EventCounter;

UIElementTween* tween(zrui::ElementDocument* document, const char* id) {
    return dynamic_cast<UIElementTween*>(document->GetElementById(id));
}

class UIElementTweenTest : public ElementFixture {
protected:
    void updates(int count) {
        for (int i = 0; i < count; ++i) {
            context->Update();
        }
    }
};

TEST_F(UIElementTweenTest, WrapsItselfAndSlidesInFromTheRight) {
    zrui::ElementDocument* document = load("<div id='menu'><tween id='t'>A</tween></div>");
    UIElementTween* t = tween(document, "t");
    ASSERT_NE(t, nullptr);
    zrui::Element* menu = document->GetElementById("menu");
    ASSERT_NE(t->getWrapper(), nullptr);
    EXPECT_EQ(t->getWrapper()->GetTagName(), "div");
    EXPECT_EQ(t->GetParentNode(), t->getWrapper());
    EXPECT_EQ(menu->GetChild(0), t->getWrapper());
    EXPECT_TRUE(t->isTweenEnabled());
    EXPECT_FLOAT_EQ(t->getTweenTime(), 11.0f) << "automatic: 10 + the wrapper's place, counted from 1";
    EXPECT_EQ(t->getEasingFunction(), easing::backInOut);

    // Placed at twice the screen width for the 12 updates of the delay, then easing in.
    // The update before the delay is over was the document's own load.
    updates(11);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 2560.0f);
    EXPECT_FLOAT_EQ(t->GetRelativeOffset().x, 2560.0f);
    updates(2);
    EXPECT_NE(t->getOffsetX(), 2560.0f);
    // 2 + 11 units at 0.16 a step: over at the 82nd update (the load's counted);
    // that last one places it at 0.
    updates(81 - 14);
    EXPECT_GT(std::fabs(t->GetRelativeOffset().x), 0.001f);
    updates(1);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(t->GetRelativeOffset().x, 0.0f);
}

TEST_F(UIElementTweenTest, SideTimeAndEasingComeFromTheStyle) {
    zrui::ElementDocument* document =
        load("<tween id='west' style='tween-side: W; tween-time: 5; tween-type: bounceInOut'>W</tween>"
             "<tween id='odd' style='tween-type: BounceInOut'>x</tween>"
             "<tween id='lin' style='tween-type: linear; tween-side: w'>y</tween>");
    UIElementTween* west = tween(document, "west");
    EXPECT_FLOAT_EQ(west->getTweenTime(), 5.0f);
    EXPECT_EQ(west->getEasingFunction(), easing::bounceInOut);
    EXPECT_EQ(tween(document, "odd")->getEasingFunction(), easing::backInOut) << "keywords match case";
    EXPECT_EQ(tween(document, "lin")->getEasingFunction(), easing::linear);
    EXPECT_FLOAT_EQ(tween(document, "lin")->getOffsetX(), 2560.0f) << "only \"W\" is the left";
    EXPECT_FLOAT_EQ(west->getOffsetX(), -2560.0f);
    // 2 + 5 units: 44 updates in all, the first was the load.
    updates(42);
    EXPECT_NE(west->getOffsetX(), 0.0f);
    updates(1);
    EXPECT_FLOAT_EQ(west->getOffsetX(), 0.0f);
}

TEST_F(UIElementTweenTest, PlainButtonsAreWrappedButNeverHoldClicks) {
    zrui::ElementDocument* document = load("<button id='b'>B</button>");
    UIElementTween* button = tween(document, "b");
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->getWrapper(), nullptr);
    EXPECT_FALSE(button->isTweenEnabled());
    EventCounter clicks;
    document->AddEventListener("click", &clicks);
    button->Click();
    EXPECT_EQ(clicks.count, 1);
    updates(100);
    EXPECT_FLOAT_EQ(button->GetRelativeOffset().x, 0.0f);
    document->RemoveEventListener("click", &clicks);
}

TEST_F(UIElementTweenTest, AClickWaitsForTheSlideOutOfEveryTweenElement) {
    zrui::ElementDocument* document = load("<button id='go' style='tween: 1; tween-time: 5'>Go</button>"
                                           "<tween id='title' style='tween-time: 20'>Title</tween>"
                                           "<button id='off' class='disabled' style='tween: 1'>Off</button>"
                                           "<button id='child' style='tween: 1'><span id='inside'>in</span></button>");
    zrui::ElementDocument* other = load("<tween id='far' style='tween-time: 3'>Far</tween>");
    updates(200); // everything has slid in
    EventCounter clicks;
    document->AddEventListener("click", &clicks);
    UIElementTween* go = tween(document, "go");

    go->Click();
    EXPECT_EQ(clicks.count, 0) << "held back";
    EXPECT_TRUE(go->isHoldingClick());
    // A second click while the first is held passes at once.
    go->Click();
    EXPECT_EQ(clicks.count, 1);

    // 2 + 5 units: the slide-out ends at the 44th update, which delivers the click.
    updates(43);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_NE(tween(document, "title")->getOffsetX(), 0.0f) << "the other elements slide out too";
    EXPECT_NE(tween(other, "far")->getOffsetX(), 0.0f) << "in every document of the context";
    updates(1);
    EXPECT_EQ(clicks.count, 2);
    EXPECT_FALSE(go->isHoldingClick());
    EXPECT_FLOAT_EQ(go->getOffsetX(), 2560.0f);
    EXPECT_FLOAT_EQ(tween(other, "far")->getOffsetX(), 2560.0f);

    // Clicks on disabled elements and on a child pass at once (the document's
    // component decides about "disabled").
    document->GetElementById("off")->Click();
    EXPECT_EQ(clicks.count, 3);
    EXPECT_FALSE(tween(document, "off")->isHoldingClick());
    document->GetElementById("inside")->Click();
    EXPECT_EQ(clicks.count, 4);
    EXPECT_FALSE(tween(document, "child")->isHoldingClick());
    document->RemoveEventListener("click", &clicks);
}

TEST_F(UIElementTweenTest, TweenEventsSlideInAgain) {
    zrui::ElementDocument* document = load("<tween id='t' style='tween-time: 1'>T</tween>");
    UIElementTween* t = tween(document, "t");
    updates(100);
    zrui::Dictionary out;
    out.Set("type", "out");
    document->DispatchEvent("tween", out);
    updates(100);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 2560.0f);
    zrui::Dictionary other;
    other.Set("type", "sideways");
    document->DispatchEvent("tween", other);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 2560.0f) << "ignored";
    zrui::Dictionary in;
    in.Set("type", "in");
    document->DispatchEvent("tween", in);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 2560.0f) << "starts from the side";
    updates(100);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 0.0f);
}

// Only a sliding element or one holding a click asks the library for updates: a page of
// thousands of idle buttons costs an update nothing, and the one element sliding among
// them still slides to its end, and a held click is still delivered.
TEST_F(UIElementTweenTest, OnlyASlidingElementOrAHeldClickWantsUpdates) {
    std::string buttons; // each in an entry of its own, as the game's lists hold them
    for (int i = 0; i < 2000; ++i) {
        buttons += "<div><button id='b" + std::to_string(i) + "'>B</button></div>";
    }
    zrui::ElementDocument* document = load("<div id='list'/><tween id='t' style='tween-time: 5'>T</tween>"
                                           "<button id='go' style='tween: 1; tween-time: 1'>Go</button>");
    document->GetElementById("list")->SetInnerRML(buttons);
    UIElementTween* t = tween(document, "t");
    UIElementTween* go = tween(document, "go");
    EXPECT_FALSE(tween(document, "b0")->WantsUpdates());
    EXPECT_FALSE(tween(document, "b1999")->WantsUpdates());
    EXPECT_TRUE(t->WantsUpdates()) << "sliding in";
    updates(42);
    EXPECT_TRUE(t->WantsUpdates());
    EXPECT_NE(t->getOffsetX(), 0.0f);
    updates(1);
    EXPECT_FLOAT_EQ(t->getOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(t->GetRelativeOffset().x, 0.0f);
    EXPECT_FALSE(t->WantsUpdates()) << "arrived";
    updates(30);
    EXPECT_FALSE(go->WantsUpdates());

    EventCounter clicks;
    document->AddEventListener("click", &clicks);
    go->Click();
    EXPECT_TRUE(go->WantsUpdates()) << "holding the click";
    EXPECT_TRUE(t->WantsUpdates()) << "sliding out";
    updates(100);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_FALSE(go->WantsUpdates());
    EXPECT_FALSE(t->WantsUpdates());
    EXPECT_FLOAT_EQ(t->getOffsetX(), 2560.0f);
    document->RemoveEventListener("click", &clicks);
}

} // namespace
