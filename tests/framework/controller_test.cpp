/*
 * Drives controller reading from end to end with virtual joysticks attached to SDL. A test
 * attaches a VirtualDevice, looks up the SdlController made for it with find(), moves axes,
 * buttons or a hat on the device and reads the result back through state(), down() and pressed().
 * The first two follow the device, while pressed() works in steps marked by vexl::updateInput(),
 * so the tests of it place those calls with care. The fixture opens a window around each of its
 * tests; the last test does without one, since pressed() must then throw.
 */
#include "vexl/controller.h"
#include "vexl/input.h"
#include "vexl/sdl_controller.h"
#include "vexl/window.h"
#include "virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using vexl::controller::Button;
using vexl_test::VirtualDevice;

// Goes through the connected controllers and compares the SDL handle, so a test gets the object of
// its own device even with a real pad plugged in. Returns null when no entry matches, which
// callers check with ASSERT_NE before the first use.
std::shared_ptr<vexl::SdlController> find(SDL_Joystick* joystick) {
    for (const auto& c : vexl::getConnectedControllers()) {
        auto sdl = std::dynamic_pointer_cast<vexl::SdlController>(c);
        if (sdl && sdl->is(joystick)) {
            return sdl;
        }
    }
    return nullptr;
}

// SDL drops joystick input while the window lacks keyboard focus; tests running side
// by side on one X server take the focus from each other.
void allowBackgroundInput() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }

// The hint is set before the window opens, and one step is run after it, so each test starts with
// an input step already behind it.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        allowBackgroundInput();
        vexl::showWindow("pads", 160, 90, false, {16, 9}, {16, 9});
        vexl::updateInput();
    }
    void TearDown() override { vexl::destroyWindow(); }
};

// The dead zone looks at the stick's distance from the centre, not at each axis alone. At (0.2,
// 0.2) the distance is 0.28 and both axes read 0; at (0.3, 0.2) it is 0.36 and both come through
// unscaled. With a limit per axis, the y of 0.2 would still read 0 there.
TEST_F(ControllerTest, RoundDeadZoneOnFifteenButtons) {
    VirtualDevice device(15, 6, 1);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getLayout(), vexl::SdlController::Raw15);
    device.axis(0, 0.2);
    device.axis(1, 0.2);
    EXPECT_EQ(pad->state(Button::LeftStickX), 0.0f);
    EXPECT_EQ(pad->state(Button::LeftStickY), 0.0f);
    device.axis(0, 0.3);
    EXPECT_NEAR(pad->state(Button::LeftStickX), 0.3f, 1e-3);
    EXPECT_NEAR(pad->state(Button::LeftStickY), -0.2f, 1e-3) << "y is upward";
}

// The corner (1, 1) of the square lies 1.414 from the centre; on the circle it becomes (0.7071,
// 0.7071), whose length is 1.
TEST_F(ControllerTest, ThirteenButtonsMapTheSquareOntoACircle) {
    VirtualDevice device(13, 6, 1);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getLayout(), vexl::SdlController::Raw13);
    device.axis(0, 1.0);
    device.axis(1, -1.0); // up and to the right
    EXPECT_NEAR(pad->state(Button::LeftStickX), 0.7071f, 1e-3);
    EXPECT_NEAR(pad->state(Button::LeftStickY), 0.7071f, 1e-3);
    // Axis 0 still holds 1.0, so the check asks for more than 0.5 instead of the raw 0.8. The two
    // y directions are separate buttons, and only the one pushed towards counts as down.
    device.axis(1, 0.8); // down
    EXPECT_GT(pad->state(Button::LeftStickYInverted), 0.5f);
    EXPECT_TRUE(pad->down(Button::LeftStickYInverted));
    EXPECT_FALSE(pad->down(Button::LeftStickY));
}

// The same raw numbers mean different things by button count: button 7 is Start with 11 buttons
// and the right trigger with 13, and button 2 is X or Y. Each device has a block of its own, so
// the first is gone before the second is attached.
TEST_F(ControllerTest, TriggersAndButtonsPerLayout) {
    {
        VirtualDevice device(11, 6, 1);
        const auto pad = find(device.handle());
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(pad->getLayout(), vexl::SdlController::Raw11);
        device.axis(4, 0.1);
        EXPECT_TRUE(pad->down(Button::RightTrigger)) << "axis 4, held above 0";
        EXPECT_NEAR(pad->state(Button::RightTrigger), 0.1f, 1e-3);
        EXPECT_FALSE(pad->down(Button::LeftTrigger));
        device.button(7, true);
        EXPECT_TRUE(pad->down(Button::Start));
        device.button(2, true);
        EXPECT_TRUE(pad->down(Button::X));
        device.hat(SDL_HAT_LEFT);
        EXPECT_TRUE(pad->down(Button::DPadLeft));
        EXPECT_FALSE(pad->down(Button::DPadUp));
    }
    {
        VirtualDevice device(13, 6, 1);
        const auto pad = find(device.handle());
        ASSERT_NE(pad, nullptr);
        // Both axes are pushed to the end before any button is touched, to show that they do not
        // move the trigger on this layout.
        device.axis(4, 1.0);
        device.axis(5, 1.0);
        EXPECT_FALSE(pad->down(Button::RightTrigger)) << "a button on this layout";
        device.button(7, true);
        EXPECT_TRUE(pad->down(Button::RightTrigger));
        // A trigger that is a button has no values in between: held reads as exactly 1.
        EXPECT_EQ(pad->state(Button::RightTrigger), 1.0f);
        device.button(2, true);
        EXPECT_TRUE(pad->down(Button::Y));
        EXPECT_FALSE(pad->down(Button::X));
    }
}

// pressed() compares the current step with the one before, so asking twice within a step gives the
// same answer and uses nothing up.
TEST_F(ControllerTest, PressedIsTrueOnlyInTheStepOfThePress) {
    VirtualDevice device(15, 6, 1);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    device.button(0, true);
    vexl::updateInput();
    EXPECT_TRUE(pad->pressed(Button::A));
    EXPECT_TRUE(pad->pressed(Button::A));
    vexl::updateInput();
    EXPECT_FALSE(pad->pressed(Button::A)) << "still held";
    device.button(0, false);
    vexl::updateInput();
    EXPECT_FALSE(pad->pressed(Button::A));
    // The release has to be seen by a step before the button goes down again; otherwise the new
    // press would look like the old one still held.
    vexl::updateInput();
    device.button(0, true);
    vexl::updateInput();
    EXPECT_TRUE(pad->pressed(Button::A)) << "a new press after the release was seen";
}

// A button pressed and released between two steps reads as held in the next
// step, so its press is reported once; raw buttons, hat directions and mapped
// game-controller buttons alike.
TEST_F(ControllerTest, ATapBetweenTwoStepsIsPressedOnce) {
    struct Case {
        const char* name;
        int buttons;
        int hats;
        // When set, the device is attached as a game controller and gets SDL's own count of axes
        // in place of 6.
        bool gameController;
        Button button;
        std::function<void(VirtualDevice&, bool)> set;
    };
    const Case cases[] = {
        {"raw button", 15, 1, false, Button::A, [](VirtualDevice& d, bool down) { d.button(0, down); }},
        {"hat", 15, 1, false, Button::DPadDown,
         [](VirtualDevice& d, bool down) { d.hat(down ? SDL_HAT_DOWN : SDL_HAT_CENTERED); }},
        {"game controller", SDL_CONTROLLER_BUTTON_MAX, 0, true, Button::A,
         [](VirtualDevice& d, bool down) { d.button(SDL_CONTROLLER_BUTTON_A, down); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDevice device(c.buttons, c.gameController ? SDL_CONTROLLER_AXIS_MAX : 6, c.hats, c.gameController);
        const auto pad = find(device.handle());
        ASSERT_NE(pad, nullptr);
        // A step with the button up comes first, so that the tap is a change from a known state.
        vexl::updateInput();
        c.set(device, true);
        // Down and up both happen before the next step, so a plain look at the button in that step
        // would find it up.
        c.set(device, false);
        vexl::updateInput();
        EXPECT_TRUE(pad->down(c.button));
        EXPECT_TRUE(pad->pressed(c.button));
        // The step after the tap reports the release, and the one after that makes sure no second
        // press follows.
        vexl::updateInput();
        EXPECT_FALSE(pad->down(c.button));
        EXPECT_FALSE(pad->pressed(c.button));
        vexl::updateInput();
        EXPECT_FALSE(pad->pressed(c.button));
    }
}

// Attaching and detaching each raise the count by one, read after the step that follows. Two
// lookups of the same device must give the same object, not two wrappers around one handle.
TEST_F(ControllerTest, OneObjectPerDeviceAndHotPlugNotices) {
    int changes = 0;
    vexl::onControllerChanged([&] { ++changes; });
    std::shared_ptr<vexl::Controller> first;
    {
        VirtualDevice device(15, 6, 1);
        vexl::updateInput();
        EXPECT_EQ(changes, 1);
        const auto a = vexl::getConnectedControllers();
        const auto b = vexl::getConnectedControllers();
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0], b[0]);
        first = a[0];
    }
    vexl::updateInput();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(vexl::getConnectedControllers().empty());
    // The vectors a and b ended with the block, so the two owners are first and the library's own
    // list.
    EXPECT_EQ(first.use_count(), 2) << "the list keeps every controller ever made";
}

TEST_F(ControllerTest, DevicesWithoutButtonsOrAxesAreSkipped) {
    VirtualDevice noButtons(0, 2, 0);
    VirtualDevice noAxes(4, 0, 0);
    EXPECT_TRUE(vexl::getConnectedControllers().empty());
}

TEST_F(ControllerTest, RumbleReachesTheDevice) {
    VirtualDevice device(15, 6, 1);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    pad->rumble(0.7f, std::chrono::milliseconds(500));
    EXPECT_EQ(device.rumbled.calls, 1);
    // 0.7 * 65535 is 45874.5, so the tolerance of 1 accepts rounding either way. Both motors get
    // the same strength.
    EXPECT_NEAR(device.rumbled.low, 0.7 * 0xFFFF, 1);
    EXPECT_NEAR(device.rumbled.high, 0.7 * 0xFFFF, 1);
}

TEST_F(ControllerTest, KnownGameControllersUseTheMapping) {
    VirtualDevice device(SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_MAX, 0, true);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->getLayout(), vexl::SdlController::Other);
    device.button(SDL_CONTROLLER_BUTTON_B, true);
    device.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8);
    // 0.2 on both axes is the position that the fifteen-button layout reads as 0; through the
    // mapping it must arrive unchanged.
    device.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.2);
    device.axis(SDL_CONTROLLER_AXIS_LEFTY, 0.2);
    vexl::updateInput();
    EXPECT_TRUE(pad->down(Button::B));
    EXPECT_FALSE(pad->down(Button::A));
    EXPECT_TRUE(pad->down(Button::LeftTrigger));
    EXPECT_NEAR(pad->state(Button::LeftStickX), 0.2f, 1e-3) << "no dead zone";
    pad->rumble(0.5f, std::chrono::milliseconds(100));
    EXPECT_EQ(device.rumbled.calls, 1);
}

// A plain TEST, because the fixture would open a window. SDL is therefore started by hand before
// the device is attached. The button is held, so the exception comes from the lack of a window and
// not from a lack of input.
TEST(ControllerWithoutWindow, PressedNeedsTheWindow) {
    allowBackgroundInput();
    vexl::initSdl();
    VirtualDevice device(15, 6, 1);
    const auto pad = find(device.handle());
    ASSERT_NE(pad, nullptr);
    device.button(0, true);
    EXPECT_THROW(pad->pressed(Button::A), std::runtime_error);
}

} // namespace
