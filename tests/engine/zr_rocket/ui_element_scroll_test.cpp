/*
 * Drives a scroll area with hand-made mouse events and checks how far it moves, whether it glides
 * on after a release, and when it holds clicks back. The tests move two clocks themselves:
 * engineSeconds decides how long clicks are held, system.time gives the drag its speed and the
 * glide its progress. Time stands still unless a test advances it, and a glide shows only after
 * context->Update() has run.
 */
#include "element_fixture.h"

#include <cmath>

namespace {

using zr_test::ElementFixture;
using zr_test::EventCounter;

// A 100-unit scroll area over 2000 units of content, and a click counter on its document.
class UIElementScrollTest : public ElementFixture {
protected:
    UIElementScrollTest() {
        document = load("<scroll id='s' style='height: 100px'><div id='item' style='height: 2000px'>x</div></scroll>");
        scroll = dynamic_cast<UIElementScroll*>(document->GetElementById("s"));
        document->AddEventListener("click", &clicks);
    }
    // The counter is a member of this class and dies before the base fixture is torn down, so it
    // is detached here first.
    ~UIElementScrollTest() override { document->RemoveEventListener("click", &clicks); }

    void event(zrui::Element* target, const char* type, int y) {
        zrui::Dictionary parameters;
        parameters.Set("mouse_y", y);
        target->DispatchEvent(type, parameters, true);
    }
    // One engine step of 1/60 s on both clocks.
    void step() {
        system.time += 1.0f / 60.0f;
        engineSeconds += 1.0 / 60.0;
        context->Update();
    }
    // A drag from y 300 over 250 to `to`, released `seconds` after the press.
    void drag(int to, float seconds) {
        // The clock advances only after the moves, so the speed is the net distance over
        // `seconds`: from 300 to 200 in 0.2 s gives 100 / 0.2 = 500 units per second.
        event(scroll, "mousedown", 300);
        event(document, "mousemove", 250);
        event(document, "mousemove", to);
        system.time += seconds;
        event(document, "mouseup", to);
    }

    zrui::ElementDocument* document = nullptr;
    UIElementScroll* scroll = nullptr;
    EventCounter clicks;
};

TEST_F(UIElementScrollTest, HoldsEveryEventForHalfASecondAfterCreation) {
    ASSERT_NE(scroll, nullptr);
    document->GetElementById("item")->Click();
    EXPECT_EQ(clicks.count, 0);
    // Only the engine clock moves. A click at 0.499 is still held and one at exactly 0.5 passes.
    engineSeconds = 0.499;
    document->GetElementById("item")->Click();
    EXPECT_EQ(clicks.count, 0);
    engineSeconds = 0.5;
    document->GetElementById("item")->Click();
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(UIElementScrollTest, AQuickDragGlidesOnAndRestartsTheGuard) {
    engineSeconds = 1.0;
    system.time = 1.0f;
    // Makes 1.0 the time of the last update, from which the first glide step is measured: 1.2167 -
    // 1.0 = 0.2167 s.
    context->Update();
    drag(200, 0.2f);
    EXPECT_FLOAT_EQ(scroll->GetScrollTop(), 100.0f) << "50 units twice";
    document->GetElementById("item")->Click();
    EXPECT_EQ(clicks.count, 0) << "the guard holds again after the drag";

    float previous = scroll->GetScrollTop();
    float firstMove = 0.0f;
    // Thirty steps add half a second to engineSeconds, which is what the guard restarted by the
    // drag needs to run out before the last click.
    for (int i = 0; i < 30; ++i) {
        step();
        const float top = scroll->GetScrollTop();
        EXPECT_EQ(top, std::trunc(top)) << "whole units only";
        EXPECT_GE(top, previous);
        if (i == 0) {
            firstMove = top - previous;
        }
        previous = top;
    }
    // 500 units per second for the 0.2 s of the drag and a 60th of a second since
    // the last update: about 108, applied in whole units.
    EXPECT_NEAR(firstMove, 108.0f, 1.0f);
    EXPECT_GT(previous, 150.0f);
    document->GetElementById("item")->Click();
    EXPECT_EQ(clicks.count, 1) << "half a second later the click passes";
}

TEST_F(UIElementScrollTest, SlowStillAndInstantReleasesDoNotGlide) {
    struct Case {
        const char* name;
        int to;
        float seconds;
        bool guardRestarted;
    };
    // The drag passes 250 on its way, so 285 means 50 units forward and 35 back, a net 15. The
    // last case has a distance but no elapsed time to take a speed from.
    const Case cases[] = {
        {"released after 1.5 s", 200, 1.5f, true},   // 66.7 units per second
        {"slow over 0.1 s", 285, 0.1f, true},        // 150 units per second
        {"press and release in place", 300, 0.2f, false},
        {"release at the instant of the press", 200, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets the hold from creation or from the previous case run out before the next press.
        engineSeconds += 10.0;
        system.time += 10.0f;
        scroll->SetScrollTop(0.0f);
        drag(c.to, c.seconds);
        const float top = scroll->GetScrollTop();
        step();
        step();
        EXPECT_FLOAT_EQ(scroll->GetScrollTop(), top) << "no glide";
        const int before = clicks.count;
        // The two steps added only a 30th of a second, so a guard restarted by the drag still
        // holds this click.
        document->GetElementById("item")->Click();
        EXPECT_EQ(clicks.count - before, c.guardRestarted ? 0 : 1);
    }
}

TEST_F(UIElementScrollTest, ADragEndsThroughTheContextOutsideTheArea) {
    engineSeconds = 1.0;
    event(scroll, "mousedown", 300);
    // Movement and release far from the area reach it through the context's root.
    event(context->GetRootElement(), "mousemove", 280);
    EXPECT_FLOAT_EQ(scroll->GetScrollTop(), 20.0f);
    event(context->GetRootElement(), "mouseup", 280);
    event(context->GetRootElement(), "mousemove", 100);
    EXPECT_FLOAT_EQ(scroll->GetScrollTop(), 20.0f) << "released: no more scrolling";
}

TEST_F(UIElementScrollTest, ALongGapBetweenUpdatesStopsTheGlideInsteadOfReversingIt) {
    engineSeconds = 1.0;
    system.time = 1.0f;
    drag(200, 0.2f);
    step();
    const float top = scroll->GetScrollTop();
    // Only system.time jumps, so one update has to cover 1.5 s at once. The position may stay or
    // grow; a speed carried below zero would make it shrink.
    system.time += 1.5f;
    context->Update();
    EXPECT_GE(scroll->GetScrollTop(), top);
    const float after = scroll->GetScrollTop();
    for (int i = 0; i < 10; ++i) {
        step();
    }
    EXPECT_GE(scroll->GetScrollTop(), after);
}

} // namespace
