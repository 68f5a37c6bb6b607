/*
 * Drives PlayerInput through its input sources: keyboard, engine key table, touches, mouse and
 * controllers. Some tests queue SDL events or work virtual devices and then call nextStep, which
 * lets the engine input take them in; others write the engine's tables directly and query at once.
 * Several queries keep state between calls, so the order and number of calls is part of what is
 * tested. The input method selects which touch scheme counts, while keys and controllers are
 * tested under the starting method 4.
 */
#include "player_input_rig.h"
#include "virtual_device.h"

#include <vexl/drawing_state.h>
#include <vexl/input.h>

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

using vexl_test::VirtualDevice;
using zr_test::pushKey;

// Takes the event by value because SDL_PushEvent needs a pointer to a modifiable event. A result
// of 1 means queued; 0 would mean filtered out.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

class PlayerInputTest : public ::testing::Test {
protected:
    zr_Input& input() { return rig.input(); }
    // Touch i held at (x, y) in this step (pressed and down), or up.
    void touch(int i, float x, float y) {
        input().touches[i] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), true, i};
    }
    void lift(int i) { input().touches[i] = {}; }
    // A step boundary: what was pressed in the last step is no longer new.
    void nextStep() { input().update(); }

    // Declared first, since the pointer and references below are initialised from it. The window
    // is 320 × 180 while the bound screen is 1280 × 720, so one window pixel stands for 4 screen
    // units.
    zr_test::PlayerInputRig rig{320, 180};
    PlayerInput* player = rig.player.get();
    std::int32_t& screenMax = rig.screenMax;
    std::int32_t& screenMin = rig.screenMin;
    double& scale = rig.scale;
};

TEST_F(PlayerInputTest, StartsWithTheOnScreenRegions) {
    EXPECT_EQ(player->inputMethod, 4);
    EXPECT_EQ(player->input, zr_Input::instance);
    // The player holds the addresses of the rig's variables, not copies, so they must live as long
    // as it does.
    EXPECT_EQ(player->screenMax, &screenMax);
    EXPECT_EQ(player->screenMin, &screenMin);
    EXPECT_EQ(player->scale, &scale);
    EXPECT_EQ(player->steering(), 0.0);
    EXPECT_FALSE(player->jumpPressed());
    EXPECT_FALSE(player->barkPressed());
    EXPECT_FALSE(player->pausePressed());
}

TEST_F(PlayerInputTest, KeyboardSteersJumpsBarksAndPauses) {
    pushKey(SDL_KEYDOWN, SDLK_d);
    nextStep();
    EXPECT_EQ(player->steering(), 1.0);
    // 'd' is still down here: no key-up was queued for it, so this step has both keys held.
    pushKey(SDL_KEYDOWN, SDLK_a);
    nextStep();
    EXPECT_EQ(player->steering(), -1.0) << "'a' and 'd' together steer left";
    pushKey(SDL_KEYUP, SDLK_a);
    pushKey(SDL_KEYUP, SDLK_d);

    pushKey(SDL_KEYDOWN, SDLK_SPACE);
    pushKey(SDL_KEYDOWN, SDLK_LSHIFT);
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    nextStep();
    // Asking does not use up the press; it stays new until the next step, so several creatures can
    // react to the same key.
    for (int creature = 0; creature < 3; ++creature) {
        EXPECT_TRUE(player->jumpKeyPressed()) << "every caller in the step sees the press";
        EXPECT_TRUE(player->jumpPressed());
        EXPECT_TRUE(player->barkPressed());
        EXPECT_TRUE(player->pausePressed());
    }
    nextStep();
    EXPECT_FALSE(player->jumpPressed()) << "the held key pressed only once";
    EXPECT_FALSE(player->barkPressed());
    EXPECT_FALSE(player->pausePressed());
}

TEST_F(PlayerInputTest, EngineKeysJumpAndBarkWhileHeld) {
    // Written straight into the table's row for player 0 and queried without an update in between.
    input().current[0][zr_DPadUp] = 1.0;
    EXPECT_TRUE(player->jumpKeyPressed());
    input().current[0][zr_DPadUp] = 0.0;
    input().current[0][zr_Key1] = 1.0;
    EXPECT_TRUE(player->jumpPressed());
    input().current[0][zr_Key3] = 1.0;
    EXPECT_TRUE(player->barkKeyPressed());
    input().current[0][zr_Key1] = 0.0;
    input().current[0][zr_Key3] = 0.0;
    input().current[1][zr_Key3] = 1.0; // another player's key counts for nothing
    EXPECT_FALSE(player->jumpPressed());
    EXPECT_FALSE(player->barkPressed());
}

TEST_F(PlayerInputTest, OnScreenRegionsOfTheTouchPosition) {
    // Canvas x from −640 to 640: the left sixth steers left, the next sixth
    // right; the right sixth jumps in its lower part and barks just below the centre.
    const struct {
        // With W = 1280 a sixth is about 213 units, so the borders lie near −427, −213 and 427:
        // −500 steers left, −300 right, and 400 is just outside the right sixth. Positive y points
        // down. In the right sixth y = 50 barks and y = 200 jumps, while 0 and 120 do neither.
        double x, y, steering;
        bool jump, bark;
    } cases[] = {
        {-500, 0, -1.0, false, false}, {-300, 0, 1.0, false, false}, {-100, 0, 0.0, false, false},
        {500, 200, 0.0, true, false},  {500, 50, 0.0, false, true},  {500, 0, 0.0, false, false},
        {500, -50, 0.0, false, false}, {400, 200, 0.0, false, false}, {500, 120, 0.0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Set by hand, with no player update afterwards, because the update fills this list from
        // the mouse.
        player->touchPositions = {{c.x, c.y}};
        // Needed in every round, since the previous one ended with method 0.
        player->inputMethod = 4;
        EXPECT_EQ(player->steering(), c.steering);
        EXPECT_EQ(player->jumpPressed(), c.jump);
        EXPECT_EQ(player->barkPressed(), c.bark);
        player->setInputMethod(0);
        EXPECT_EQ(player->steering(), 0.0) << "keyboard and controllers only";
        EXPECT_FALSE(player->jumpPressed());
        EXPECT_FALSE(player->barkPressed());
    }
}

TEST_F(PlayerInputTest, TouchPositionsComeFromTheHeldMouseButton) {
    vexl::setScaleFactor(320 / 1280.0); // the 320-pixel canvas is 1280 units wide
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 20; // 80 units from the left edge: x = −560
    motion.motion.y = 90;
    push(motion);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 20;
    press.button.y = 90;
    push(press);
    // The order matters: the engine input takes in the queued events first, then the player's
    // update reads the held button from it.
    nextStep();
    player->update();
    ASSERT_EQ(player->touchPositions.size(), 1u);
    // 20 pixels / 0.25 = 80 units, and 80 − 640 = −560, well inside the left sixth. The tolerance
    // of 4 units is one window pixel.
    EXPECT_NEAR(player->touchPositions[0].x, -560.0, 4.0);
    EXPECT_EQ(player->steering(), -1.0);

    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    push(release);
    nextStep();
    player->update();
    EXPECT_TRUE(player->touchPositions.empty());
    EXPECT_EQ(player->steering(), 0.0);
    vexl::setScaleFactor(1.0);
}

TEST_F(PlayerInputTest, TouchRegionsAndAnyTouch) {
    // Engine touches count from the top-left corner: left third, right third, upper two thirds.
    const struct {
        // The thirds of 1280 show at whole numbers: 425 steers left but 426 does not, and 854
        // steers right. For height 720 the jump area reaches 480, so y = 479 still jumps. Method 2
        // jumps even at y = 700, and methods 0 and 4 ignore these touches.
        int method;
        float x, y;
        double steering;
        bool jump;
    } cases[] = {
        {3, 100, 600, -1.0, false}, {3, 1000, 600, 1.0, false}, {3, 640, 600, 0.0, false},
        {3, 640, 479, 0.0, true},   {3, 425, 100, -1.0, true},  {3, 426, 100, 0.0, true},  {3, 854, 700, 1.0, false},
        {2, 640, 700, 0.0, true},   {0, 100, 100, 0.0, false},  {4, 100, 100, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " (" << c.x << ", " << c.y << ")");
        player->setInputMethod(c.method);
        // Slot 5 rather than 0 shows that the touch need not be the first one.
        touch(5, c.x, c.y);
        EXPECT_EQ(player->steering(), c.steering);
        EXPECT_EQ(player->jumpPressed(), c.jump);
        lift(5);
    }
    player->setInputMethod(3);
    // The touch is up in the current step and down only in the previous one. At (1000, 100) it
    // lies in both the right third and the jump area, so both queries answer.
    input().touches[9] = {1000, 100, false, 9};
    input().previousTouches[9] = {1000, 100, true, 9};
    EXPECT_EQ(player->steering(), 1.0) << "a touch released in this step still counts";
    EXPECT_TRUE(player->jumpPressed());
}

TEST_F(PlayerInputTest, MouseDragOfTouchZero) {
    player->setInputMethod(1);
    const struct {
        // Up to 30 units of movement give 0. Beyond that the result is (distance − 30) / 30: 50
        // units give 20 / 30 and exactly 100 give 70 / 30. Past 100 units it is 1, with the sign
        // of the direction. The drag that starts at x = 10 gives 0 although it covers 190 units.
        float from, to;
        double steering;
    } drags[] = {
        {400, 350, -2.0 / 3}, {400, 250, -1.0}, {400, 300, -70.0 / 30}, {400, 380, 0.0},
        {400, 430, 0.0},      {400, 450, 2.0 / 3}, {400, 501, 1.0},     {10, 200, 0.0},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message() << d.from << " → " << d.to);
        // Each steering call advances the drag by one stage: touch up arms it, the first call with
        // the touch down stores the start, and later calls measure from there. Leaving out a call
        // would shift the stages.
        lift(0);
        EXPECT_EQ(player->steering(), 0.0); // arms the drag
        touch(0, d.from, 360);
        EXPECT_EQ(player->steering(), 0.0) << "the press takes the start";
        touch(0, d.to, 360);
        EXPECT_DOUBLE_EQ(player->steering(), d.steering);
    }

    const struct {
        float to;
        // The touch must rise by more than 50 units from y = 300: 250 is not enough, 249 is. Only
        // jumpPressed is called here, so it follows the drag without help from steering.
        bool jump;
    } upward[] = {{300, false}, {250, false}, {249, true}};
    for (const auto& u : upward) {
        SCOPED_TRACE(u.to);
        lift(0);
        EXPECT_FALSE(player->jumpPressed());
        touch(0, 640, 300);
        EXPECT_FALSE(player->jumpPressed());
        touch(0, 640, u.to);
        EXPECT_EQ(player->jumpPressed(), u.jump);
    }
    // Each query notices the lifted touch only when it is called, so both are called once more.
    lift(0);
    player->jumpPressed();
    player->steering();
}

TEST_F(PlayerInputTest, Controllers) {
    VirtualDevice first(15, 6, 1);
    VirtualDevice second(15, 6, 1);
    // The devices appear among the input's controllers only after an update.
    nextStep();
    ASSERT_EQ(input().getControllers().size(), 2u);

    first.axis(0, 0.8);
    second.axis(0, 0.8);
    EXPECT_NEAR(player->steering(), 1.6, 1e-4) << "sticks add up, unclamped";
    // Both sticks still stand at 0.8, yet the result is exactly 1.0: a hat direction replaces the
    // stick sum instead of adding to it.
    first.hat(SDL_HAT_LEFT | SDL_HAT_RIGHT);
    EXPECT_EQ(player->steering(), 1.0) << "right wins within a controller";
    first.hat(SDL_HAT_RIGHT);
    second.hat(SDL_HAT_LEFT);
    EXPECT_EQ(player->steering(), -1.0) << "the last controller with a direction wins";
    first.hat(SDL_HAT_CENTERED);
    second.hat(SDL_HAT_CENTERED);

    second.button(0, true); // A
    nextStep();
    EXPECT_TRUE(player->jumpKeyPressed());
    EXPECT_TRUE(player->jumpKeyPressed());
    // The button stays down across this step. jumpKeyPressed reports only the new press, but
    // jumpPressed also accepts a held A, unlike a held space key.
    nextStep();
    EXPECT_FALSE(player->jumpKeyPressed()) << "a press is new in one step only";
    EXPECT_TRUE(player->jumpPressed()) << "held A jumps in every step";
    nextStep();
    EXPECT_TRUE(player->jumpPressed());
    second.button(0, false);

    // No step follows the press or the release, so bark reads the button's present state.
    first.button(3, true); // Y
    EXPECT_TRUE(player->barkKeyPressed());
    EXPECT_TRUE(player->barkPressed());
    first.button(3, false);
    EXPECT_FALSE(player->barkPressed());

    second.button(7, true); // Start
    nextStep();
    EXPECT_TRUE(player->pausePressed());
    nextStep();
    EXPECT_FALSE(player->pausePressed());
    second.button(7, false);
}

TEST_F(PlayerInputTest, MenuAxesAndArcadeQuit) {
    double (&keys)[zr_KeysLast] = input().current[0];
    keys[zr_DPadRight] = 1.0;
    // Key and stick add up to 1.5, which is limited to 1.0. With left at 1.0 the sum is 1.5 − 1.0
    // = 0.5, so the limit applies to the total, not to the single parts.
    keys[zr_sThumbLRight] = 0.5;
    keys[zr_DPadUp] = 0.3;
    // Up counts as positive: 0.3 − 1.0 = −0.7.
    keys[zr_sThumbLDown] = 1.0;
    EXPECT_EQ(player->horizontalAxis(), 1.0);
    EXPECT_DOUBLE_EQ(player->verticalAxis(), -0.7);
    keys[zr_DPadLeft] = 1.0;
    EXPECT_EQ(player->horizontalAxis(), 0.5);

    EXPECT_FALSE(player->arcadeQuitPressed());
    keys[zr_ShoulderLUp] = 1.0;
    keys[zr_ShoulderLDown] = 1.0;
    EXPECT_TRUE(player->arcadeQuitPressed());
    // Only the lower shoulder is marked as held before; the upper one still looks new, and that is
    // not enough.
    input().previous[0][zr_ShoulderLDown] = 1.0;
    EXPECT_FALSE(player->arcadeQuitPressed()) << "the second shoulder must be new";
}

TEST_F(PlayerInputTest, EdgeLatches) {
    double& select = input().current[0][zr_Key1];
    select = 1.0; // newly pressed
    EXPECT_FALSE(player->pollSelectButton()) << "the first call arms the latch";
    EXPECT_TRUE(player->pollSelectButton());
    EXPECT_TRUE(player->pollSelectButton());
    // Current and previous both at 1 mean held, not newly pressed, which also drops the latch. The
    // next new press therefore has to arm it again.
    input().previous[0][zr_Key1] = 1.0; // the press report has ended
    EXPECT_FALSE(player->pollSelectButton());
    EXPECT_FALSE(player->selectLatch);
    input().previous[0][zr_Key1] = 0.0;
    EXPECT_FALSE(player->pollSelectButton());
    player->resetLatches();
    EXPECT_FALSE(player->pollSelectButton()) << "reset: the next call arms again";

    double& stick = input().current[0][zr_sThumbLLeft];
    stick = 0.9;
    EXPECT_FALSE(player->pollStick());
    // The second call matters: a first call returns false even when it arms, so only this one
    // shows that 0.9 did not arm the latch.
    EXPECT_FALSE(player->pollStick()) << "0.9 is not beyond 0.9";
    stick = 1.0;
    EXPECT_FALSE(player->pollStick());
    EXPECT_TRUE(player->pollStick());
    player->resetLatches();
    EXPECT_FALSE(player->stickLatch);
    EXPECT_FALSE(player->pollStick());
}

} // namespace
