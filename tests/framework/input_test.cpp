/*
 * Tests input handling by pushing made-up SDL events into the queue, calling vexl::updateInput and
 * checking what the query functions answer. One update stands for one step of a program, so the
 * number of updates between a push and a check is part of what is tested. The fixtures open a
 * window before a test and destroy it afterwards; the larger one adds bars, so that canvas and
 * window coordinates differ. Asking for a press can consume it, so the order of the expectations
 * matters too.
 */
#include "vexl/app.h"
#include "vexl/drawing_state.h"
#include "vexl/input.h"
#include "vexl/loop.h"
#include "vexl/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using vexl::keyboard::Key;

// Takes the event by value, and SDL copies it into its queue, so a test can push the same one
// repeatedly. A failed ASSERT leaves only this helper; the calling test goes on.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void pushKey(Uint32 type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    // Only the key code is filled in; the scancode stays zero, so these events cannot test
    // anything that goes by scancode.
    e.key.keysym.sym = sym;
    push(e);
}
void keyDownEvent(SDL_Keycode sym, int repeat = 0) { pushKey(SDL_KEYDOWN, sym, repeat); }
void keyUpEvent(SDL_Keycode sym) { pushKey(SDL_KEYUP, sym); }

// x and y are fractions of the window, as SDL reports them: 0.25 in a 320-pixel window is pixel
// 80.
void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
}

void pushMouseButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    push(e);
}

class InputTest : public ::testing::Test {
protected:
    // The scale factor is set here and again on teardown because a test may change it. SetUp runs
    // after construction, so windowSize reaches the override of a derived fixture.
    void SetUp() override {
        vexl::setScaleFactor(1.0);
        const auto [width, height] = windowSize();
        open(width, height);
    }
    virtual std::pair<int, int> windowSize() const { return {320, 180}; }
    void TearDown() override {
        vexl::destroyWindow();
        vexl::setScaleFactor(1.0);
    }
    static void open(int width, int height) {
        vexl::showWindow("input", width, height, false, {16, 9}, {16, 9});
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        vexl::updateInput(); // swallow what the window itself produced
    }
};

// A window with bars above and below its canvas.
class LetterboxedInputTest : public InputTest {
protected:
    // A 16:9 canvas of this width is 640 x 360, which leaves 20 pixels above and below.
    std::pair<int, int> windowSize() const override { return {640, 400}; }
};

// A tap whose press and release both come before one update: down and pressed
// in that step, released in the next, for keys (by code and by name), mouse
// buttons and fingers alike.
TEST_F(InputTest, ATapBetweenTwoStepsIsPressedInTheNextStepAndReleasedInTheOneAfter) {
    struct Case {
        const char* name;
        std::function<void()> tap;
        std::function<bool()> down;
        std::function<bool()> pressed;
    };
    const Case cases[] = {
        {"key", [] { keyDownEvent(SDLK_ESCAPE); keyUpEvent(SDLK_ESCAPE); },
         [] { return vexl::keyDown(Key::Escape); }, [] { return vexl::keyPressed(Key::Escape); }},
        {"name", [] { keyDownEvent(SDLK_d); keyUpEvent(SDLK_d); }, [] { return vexl::keyDown('d'); },
         [] { return vexl::keyPressed('d'); }},
        {"space by name", [] { keyDownEvent(SDLK_SPACE); keyUpEvent(SDLK_SPACE); }, [] { return vexl::keyDown(' '); },
         [] { return vexl::keyPressed(' '); }},
        {"any key", [] { keyDownEvent(SDLK_F5); keyUpEvent(SDLK_F5); }, [] { return vexl::keyDown(Key::Any); },
         [] { return vexl::keyPressed(Key::Any); }},
        {"mouse", [] { pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT); pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT); },
         [] { return vexl::mouseDown(vexl::mouse::Left); }, [] { return vexl::mousePressed(vexl::mouse::Left); }},
        {"finger", [] { pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f); pushFinger(SDL_FINGERUP, 3, 0.5f, 0.5f); },
         [] { return vexl::mouseDown(vexl::mouse::Left); }, [] { return vexl::mousePressed(vexl::mouse::Left); }},
    };
    // All cases share one window, so a key left down by one would disturb the next, above all the
    // Any case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.tap();
        vexl::updateInput();
        EXPECT_TRUE(c.down());
        EXPECT_TRUE(c.pressed());
        vexl::updateInput();
        EXPECT_FALSE(c.down());
        EXPECT_FALSE(c.pressed());
        vexl::updateInput();
        EXPECT_FALSE(c.pressed()) << "one pressed step per tap";
    }
}

TEST_F(InputTest, APressAfterAQuickReleaseInOneUpdateKeepsTheKeyHeld) {
    keyDownEvent(SDLK_LEFT);
    keyUpEvent(SDLK_LEFT);
    // This press cancels the release waiting from the tap: after the second update the key is
    // still down, where a plain tap would be up.
    keyDownEvent(SDLK_LEFT);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Left));
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown(Key::Left)) << "the last event was a press";
    // The key has been down for a whole step here, so its release needs no delay and shows in the
    // same update.
    keyUpEvent(SDLK_LEFT);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyDown(Key::Left)) << "a release after a step of holding is at once";
}

// A quick tap of shift (a bark) followed by a letter within one update: the
// release is held back for the next step, but the letter came after it.
TEST_F(InputTest, ALetterPressedAfterAQuickShiftTapInOneUpdateIsSmall) {
    keyDownEvent(SDLK_LSHIFT);
    keyUpEvent(SDLK_LSHIFT);
    keyDownEvent(SDLK_d);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::ShiftL)) << "the tap counts";
    EXPECT_TRUE(vexl::keyDown('d'));
    // Shift still counts as pressed in this step, yet the letter is small: what matters is whether
    // shift was held when d arrived.
    EXPECT_FALSE(vexl::keyDown('D'));
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown('d')) << "still held";
    EXPECT_FALSE(vexl::keyDown(Key::ShiftL));
}

TEST_F(InputTest, MouseButtonEventsListEveryPressAndReleaseOfTheStepInOrder) {
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 4); // not one of ours
    vexl::updateInput();
    const auto text = [] {
        std::string events;
        for (const auto& e : vexl::getMouseButtonEvents()) {
            events += std::to_string(static_cast<int>(e.button)) + (e.down ? "v " : "^ ");
        }
        return events;
    };
    // Both left taps are listed in full, although the button state can show a single press, and
    // button 4 leaves no entry.
    EXPECT_EQ(text(), "0v 0^ 2v 0v 0^ ");
    // This update carries out the delayed release of the left button; the right one got no release
    // event and stays down.
    vexl::updateInput();
    EXPECT_EQ(text(), "") << "the held-back release is not listed twice";
    EXPECT_FALSE(vexl::mouseDown(vexl::mouse::Left));
    EXPECT_TRUE(vexl::mouseDown(vexl::mouse::Right));
}

TEST_F(InputTest, HeldKeyIsPressedInItsStepAndAgainOnRepeat) {
    keyDownEvent(SDLK_RETURN);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Return));
    // Queries by key code do not use up the press, unlike those by name.
    EXPECT_TRUE(vexl::keyPressed(Key::Return)) << "every query of the step answers true";
    EXPECT_TRUE(vexl::keyDown(Key::Return));
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyPressed(Key::Return));
    EXPECT_TRUE(vexl::keyDown(Key::Return));
    // A repeat event counts as a new press although no release came between.
    keyDownEvent(SDLK_RETURN, 1);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Return));
    // A press nobody asked for stays until its up event.
    keyDownEvent(SDLK_ESCAPE);
    // Return was asked about in its step and cleared by the next update. Escape is not asked
    // about, so two updates later its press is still there.
    vexl::updateInput();
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Escape));
}

TEST_F(InputTest, RepeatsAfterAFullscreenSwitchAreIgnored) {
    keyDownEvent(SDLK_UP);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Up));
    vexl::updateInput();
    vexl::windowPointer->fullscreen = true; // switched while the key is held
    keyDownEvent(SDLK_UP, 1);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyPressed(Key::Up));
    keyDownEvent(SDLK_UP, 1);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyPressed(Key::Up)) << "still ignored until a fresh key-down";
    // A key-down without the repeat flag ends the ignoring, and the repeat after it counts again.
    keyDownEvent(SDLK_UP);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Up));
    keyDownEvent(SDLK_UP, 1);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyPressed(Key::Up));
}

TEST_F(InputTest, NamesAreOneShotAndFollowShiftForLetters) {
    keyDownEvent(SDLK_a);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown('a'));
    EXPECT_FALSE(vexl::keyDown('A'));
    EXPECT_TRUE(vexl::keyPressed('a'));
    EXPECT_FALSE(vexl::keyPressed('a')) << "the first query consumes a press by name";
    // This release is still queued when the next keys are pushed. The update below handles all
    // four events in order, so a goes up and down again within it.
    keyUpEvent(SDLK_a);

    keyDownEvent(SDLK_LSHIFT);
    keyDownEvent(SDLK_a);
    keyDownEvent(SDLK_1);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown("A"));
    EXPECT_FALSE(vexl::keyDown("a"));
    EXPECT_TRUE(vexl::keyPressed("A"));
    EXPECT_TRUE(vexl::keyDown('1')) << "shift changes only letters";
    keyUpEvent(SDLK_LSHIFT);
    keyUpEvent(SDLK_a);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyDown("A"));
    EXPECT_FALSE(vexl::keyDown("a"));

    keyDownEvent(SDLK_SPACE);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown(" "));
    EXPECT_TRUE(vexl::keyPressed(' '));
    EXPECT_TRUE(vexl::keyDown(Key::Space));
    keyUpEvent(SDLK_SPACE);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyDown(" "));

    // setKeyPressed needs no event and no update: the next query sees the flag, by name or by
    // code.
    vexl::setKeyPressed("q", true);
    EXPECT_TRUE(vexl::keyPressed('q'));
    vexl::setKeyPressed(Key::F5, true);
    EXPECT_TRUE(vexl::keyPressed(Key::F5));
}

TEST_F(InputTest, AnyKeyReadsHeldKeysAndIsConsumedEvenAfterRelease) {
    EXPECT_FALSE(vexl::keyPressed(Key::Any));
    keyDownEvent(SDLK_x);
    vexl::updateInput();
    EXPECT_TRUE(vexl::keyDown(Key::Any));
    EXPECT_TRUE(vexl::keyPressed(Key::Any));
    keyUpEvent(SDLK_x);
    vexl::updateInput();
    EXPECT_FALSE(vexl::keyDown(Key::Any));

    keyDownEvent(SDLK_y);
    vexl::updateInput(); // nobody asks in this step
    keyUpEvent(SDLK_y);
    vexl::updateInput();
    // Any needs a key that is still held, so this query answers false. It still marks the press as
    // asked for, and the next update clears anyKeyPressed.
    EXPECT_FALSE(vexl::keyPressed(Key::Any)) << "the key was released already";
    vexl::updateInput();
    EXPECT_FALSE(vexl::windowPointer->anyKeyPressed) << "but the press was consumed";
}

TEST_F(InputTest, TextWheelAndQuitLastOneUpdate) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "h\xC3\xA9");
    push(text);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    push(wheel);
    // The same event pushed twice: the two wheel steps add up to 2.0 within one update.
    push(wheel);
    vexl::updateInput();
    EXPECT_EQ(vexl::getTextInput(), "h\xC3\xA9");
    EXPECT_EQ(vexl::getMouseWheel(), 2.0);
    vexl::updateInput();
    EXPECT_EQ(vexl::getTextInput(), "");
    EXPECT_EQ(vexl::getMouseWheel(), 0.0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    vexl::updateInput();
    EXPECT_FALSE(vexl::running());
}

TEST_F(InputTest, TermAndInterruptSignalsQuitFromEveryLaterUpdateWhileTheAppLives) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        {
            // The inner block ends the App's life before the last checks. The second round also
            // shows that a new App takes signals after the first is gone.
            vexl::App app("signals");
            vexl::updateInput();
            ASSERT_TRUE(vexl::running());
            ASSERT_EQ(std::raise(signal), 0); // would end the test without the handler
            vexl::updateInput();
            EXPECT_FALSE(vexl::running());
            // cancelQuit clears the quit, but while the App lives the next update raises it again.
            // After the block the same two calls leave the program running.
            vexl::cancelQuit();
            vexl::updateInput();
            EXPECT_FALSE(vexl::running()) << "a cancelled quit comes back";
        }
        vexl::cancelQuit();
        vexl::updateInput();
        EXPECT_TRUE(vexl::running()) << "only while the App lives";
    }
}

// A long loop inside a step sees the window's close before the next input
// update takes it, and leaves the event for that update.
TEST_F(InputTest, AWaitingCloseIsPendingUntilTheNextInputUpdateTakesIt) {
    vexl::updateInput();
    EXPECT_FALSE(vexl::quitPending());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // The queue is looked at no more often than this.
    std::this_thread::sleep_for(std::chrono::duration<double>(2 * vexl::Window::closeCheckInterval));
    // quitPending was asked above and may keep that answer until the interval has passed, hence
    // the sleep of twice that time. Asking does not take the event.
    EXPECT_TRUE(vexl::quitPending());
    EXPECT_TRUE(vexl::running()) << "not taken yet";
    vexl::updateInput();
    EXPECT_FALSE(vexl::running());
    vexl::cancelQuit();
    EXPECT_FALSE(vexl::quitPending()) << "taken by the update";
}

TEST_F(InputTest, MouseButtonsAndTheirBounds) {
    pushMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    pushMouseButton(SDL_MOUSEBUTTONDOWN, 4); // not one of ours
    vexl::updateInput();
    EXPECT_TRUE(vexl::mouseDown(vexl::mouse::Right));
    EXPECT_TRUE(vexl::mousePressed(vexl::mouse::Right));
    EXPECT_TRUE(vexl::mousePressed(vexl::mouse::Right));
    EXPECT_FALSE(vexl::mouseDown(vexl::mouse::Left));
    vexl::updateInput();
    EXPECT_FALSE(vexl::mousePressed(vexl::mouse::Right));
    EXPECT_TRUE(vexl::mouseDown(vexl::mouse::Right));
    pushMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    vexl::updateInput();
    EXPECT_FALSE(vexl::mouseDown(vexl::mouse::Right));

    // Right is 2, so 3 is the first number out of range, for the setter as for the queries.
    const auto three = static_cast<vexl::mouse::Button>(3);
    EXPECT_THROW(vexl::mouseDown(three), std::out_of_range);
    EXPECT_THROW(vexl::mousePressed(three), std::out_of_range);
    EXPECT_THROW(vexl::setMouseDown(three, true), std::out_of_range);
}

TEST_F(LetterboxedInputTest, MousePositionOnTheLetterboxedCanvas) {
    // A 1920 x 1200 desktop at scale 1.5 (1080 / 720), scaled down by 3 to fit the screen.
    vexl::setScaleFactor(0.5);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 320;
    motion.motion.y = 20;
    push(motion);
    vexl::updateInput();
    EXPECT_EQ(vexl::getMouseX(), 320);
    EXPECT_EQ(vexl::getMouseY(), 0);
    // Pixel (320, 20) is the middle of the canvas's top edge. Positions count from the canvas
    // centre and are divided by the scale: (20 - 20 - 180) / 0.5 = -360. At y 200 the same sum
    // gives 0.
    EXPECT_EQ(vexl::getMousePos(), vexl::Vec2(0, -360));
    motion.motion.y = 200;
    push(motion);
    vexl::updateInput();
    EXPECT_EQ(vexl::getMousePos(), vexl::Vec2(0, 0));
}

TEST_F(InputTest, FingersActAsTheLeftButton) {
    pushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    vexl::updateInput();
    EXPECT_TRUE(vexl::mouseDown(vexl::mouse::Left));
    EXPECT_TRUE(vexl::mousePressed(vexl::mouse::Left));
    // 0.25 * 320 = 80 and 0.5 * 180 = 90. The touch position counts from the centre instead: 80 -
    // 160 = -80 and 90 - 90 = 0.
    EXPECT_EQ(vexl::getMouseX(), 80);
    EXPECT_EQ(vexl::getMouseY(), 90);
    ASSERT_EQ(vexl::getTouchPositions().size(), 1u);
    EXPECT_EQ(vexl::getTouchPositions()[0], vexl::Vec2(-80, 0));
    EXPECT_FALSE(vexl::isMultitouch());

    pushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);
    vexl::updateInput();
    EXPECT_TRUE(vexl::isMultitouch());
    EXPECT_TRUE(vexl::getTouchPositions().empty());

    pushFinger(SDL_FINGERUP, 8, 0.75f, 0.5f);
    vexl::updateInput();
    // Finger 7 is still down, yet the left button is up and there is no touch position: the finger
    // that remains after a multitouch does not press again.
    EXPECT_FALSE(vexl::isMultitouch());
    EXPECT_FALSE(vexl::mouseDown(vexl::mouse::Left));
    EXPECT_TRUE(vexl::getTouchPositions().empty());
}

TEST_F(InputTest, UpdateCallbacksRunOnceAfterPressedFlagsAreCleared) {
    keyDownEvent(SDLK_TAB);
    vexl::updateInput();
    // This query matters: a press nobody asked about would survive the next update, and the
    // callback would see it.
    ASSERT_TRUE(vexl::keyPressed(Key::Tab));
    int calls = 0;
    bool pressedSeen = true;
    vexl::windowPointer->addUpdateInputCallback([&] {
        ++calls;
        pressedSeen = vexl::windowPointer->keysPressed[SDLK_TAB];
    });
    vexl::updateInput();
    vexl::updateInput();
    // Two updates, one call: the callback is dropped once it has run.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(pressedSeen);

    vexl::windowPointer->addUpdateInputCallback(nullptr);
    // An empty function is accepted when added and throws when the update calls it.
    EXPECT_THROW(vexl::updateInput(), std::bad_function_call);
}

TEST_F(InputTest, HotPlugCallsTheControllerCallback) {
    int changes = 0;
    vexl::onControllerChanged([&] { ++changes; });
    SDL_Event added{};
    added.type = SDL_JOYDEVICEADDED;
    push(added);
    SDL_Event removed{};
    removed.type = SDL_JOYDEVICEREMOVED;
    push(removed);
    vexl::updateInput();
    // Both events arrive in one update and are not merged into a single call.
    EXPECT_EQ(changes, 2);
}

TEST_F(InputTest, RelativeModeSumsTheMotionOfOneUpdate) {
    try {
        vexl::setRelativeMouseMode(true);
    } catch (const std::runtime_error& e) {
        // A refusal must come with this message and leave the mode off. GTEST_SKIP then returns,
        // so the rest is not run.
        EXPECT_STREQ(e.what(), "Relative mouse mode not supported.");
        EXPECT_FALSE(vexl::getRelativeMouseMode());
        GTEST_SKIP() << "this display refuses relative mouse mode";
    }
    EXPECT_TRUE(vexl::getRelativeMouseMode());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    push(motion);
    push(motion);
    vexl::updateInput();
    // The motion was pushed twice, so 3 + 3 = 6 and -2 - 2 = -4. getMousePos gives the same sums
    // here, not a position counted from the canvas centre.
    EXPECT_EQ(vexl::getMouseX(), 6);
    EXPECT_EQ(vexl::getMouseY(), -4);
    EXPECT_EQ(vexl::getMousePos(), vexl::Vec2(6, -4));
    vexl::updateInput();
    EXPECT_EQ(vexl::getMouseX(), 0);
    vexl::setRelativeMouseMode(false);
    EXPECT_FALSE(vexl::getRelativeMouseMode());
}

TEST_F(LetterboxedInputTest, SetMouseWarpsToTheCanvasPoint) {
    // canvas 640 x 360 below a 20-pixel bar
    vexl::setMouse({100, 50});
    // The X server's pointer, so that other windows holding the focus do not matter.
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(vexl::windowPointer->sdl->window, &left, &top);
    int x = -1;
    int y = -1;
    // The pointer may arrive with a delay, so its place is polled for up to 100 rounds of 10 ms,
    // about a second.
    for (int i = 0; i < 100 && !(x == left + 420 && y == top + 250); ++i) {
        SDL_GetGlobalMouseState(&x, &y);
        SDL_Delay(10);
    }
    // The canvas centre (320, 180) plus (100, 50) is (420, 230); the bar adds 20 to y, which makes
    // 250 in the window.
    EXPECT_EQ(x - left, 420);
    EXPECT_EQ(y - top, 250) << "canvas y 230 lies 20 window pixels lower";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(InputWithoutWindow, ThrowsTheHolderMessage) {
    // This test has no fixture, so it removes any window itself before it starts.
    vexl::destroyWindow();
    for (const auto& call : std::vector<std::function<void()>>{
             [] { vexl::updateInput(); }, [] { vexl::keyDown(Key::Left); }, [] { vexl::getMousePos(); },
             [] { vexl::getTouchPositions(); }, [] { vexl::onControllerChanged({}); }}) {
        try {
            call();
            // ADD_FAILURE records the missing exception without throwing, so the remaining calls
            // are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Window hasn't been created yet. Use vexl::showWindow.");
        }
    }
}

} // namespace
