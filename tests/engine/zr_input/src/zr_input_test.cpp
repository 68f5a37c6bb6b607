/*
 * Checks zr_Input with a real window and SDL behind it: key and touch queries, the pause flag,
 * controllers and the cursor helpers. The query tests write straight into the module's current and
 * previous tables and do not call update(), so each answer follows from the values set in the
 * test. The controller tests work from the other end, attaching a virtual joystick to SDL and
 * letting an update discover it. The fixture opens the window before it creates the module and
 * destroys them in the opposite order.
 */
#include "zr_input/src/zr_input.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_util/cursor.h"

#include "engine_fixture.h"

#include <vexl/controller.h>
#include <vexl/input.h>
#include <vexl/window.h>

#include <SDL.h>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A virtual joystick attached to SDL while it lives.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.nhats = 1;
        desc.name = "virtual engine pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        // SDL's device index can change as other devices come and go, so the instance id, which
        // stays with the device, is kept instead.
        id = SDL_JoystickGetDeviceInstanceID(index);
    }
    ~VirtualPad() {
        // Detaching takes a device index, so the present one is looked up from the stored instance
        // id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
            }
        }
    }

private:
    SDL_JoystickID id = -1;
};

class InputModuleTest : public zr_test::EngineFixture {
protected:
    InputModuleTest() {
        // Without this hint SDL drops joystick events while the window lacks focus, which a window
        // opened by a test run may not have.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        vexl::showWindow("input", 160, 90, false, {16, 9}, {16, 9});
        input = std::make_unique<zr_Input>();
    }
    ~InputModuleTest() override {
        // The module goes first, while the window and its input still exist. After a test that has
        // already reset it, this does nothing.
        input.reset();
        vexl::destroyWindow();
    }

    std::unique_ptr<zr_Input> input;
};

TEST_F(InputModuleTest, EmptyTablesAnswerZero) {
    for (int player = 0; player < MAX_PLAYERS; ++player) {
        for (int key = zr_KeyFirst; key < zr_KeysLast; ++key) {
            ASSERT_EQ(input->getDown(key, player), 0.0);
            ASSERT_EQ(input->getPressed(key, player), 0.0);
            ASSERT_EQ(input->getReleased(key, player), 0.0);
        }
    }
    for (int i = 0; i < MAX_TOUCHES; ++i) {
        const zr_Touch touch = input->getTouch(i);
        EXPECT_EQ(touch.state, 0u);
        EXPECT_FALSE(touch.down || touch.pressed || touch.released);
    }
    // Mode 2 is what the module reports with no controller attached; the hot-plugging test sees 0
    // while one is present.
    EXPECT_EQ(input->inputMode, 2);
    // A keymap that does not exist must leave the module usable, with the queries still answering
    // zero.
    input->loadKeymap("no/such/keymap.xml");
    EXPECT_EQ(input->getDown(zr_DPadRight, 0), 0.0);
}

TEST_F(InputModuleTest, KeyQueries) {
    // getDown gives 1.0 for a stored 2.5 and -1.0 for -3.0, while getPressed passes on the raw
    // 2.5. Once the previous table also holds a value for the key, it no longer counts as newly
    // pressed.
    input->current[0][zr_DPadRight] = 2.5;
    EXPECT_EQ(input->getDown(zr_DPadRight, 0), 1.0);
    EXPECT_EQ(input->getPressed(zr_DPadRight, 0), 2.5);
    input->previous[0][zr_DPadRight] = 1.0;
    EXPECT_EQ(input->getPressed(zr_DPadRight, 0), 0.0);
    input->current[3][zr_KeySelect] = -3.0;
    EXPECT_EQ(input->getDown(zr_KeySelect, 3), -1.0);
    input->current[1][zr_Key1] = 0.0;
    // A release is a value in the previous table with zero in the current one, and the answer is
    // the previous value, 0.5.
    input->previous[1][zr_Key1] = 0.5;
    EXPECT_EQ(input->getReleased(zr_Key1, 1), 0.5);
}

TEST_F(InputModuleTest, OutOfRangeQueriesAssertAndAnswerZero) {
    input->current[3][zr_KeySelect] = 1.0; // a neighbour an overrun would read
    const struct {
        int key;
        int player;
        const char* text;
    } cases[] = {
        {4, 4, "[ZR_INPUT] Assertion 'playerNum < MAX_PLAYERS' at "},
        {zr_KeySelect, -1, "[ZR_INPUT] Assertion 'playerNum >= 0' at "},
        {zr_KeysLast, 2, "[ZR_INPUT] Assertion 'key >= zr_KeyFirst && key < zr_KeysLast' at "},
        {-1, 0, "[ZR_INPUT] Assertion 'key >= zr_KeyFirst && key < zr_KeysLast' at "},
    };
    // A failed assertion prints and lets the program go on, so the query must also return zero
    // rather than read outside the table. The cases cover both ends of the player range and of the
    // key range.
    for (const auto& c : cases) {
        CaptureStdout();
        EXPECT_EQ(input->getDown(c.key, c.player), 0.0);
        EXPECT_EQ(input->getPressed(c.key, c.player), 0.0);
        const std::string out = GetCapturedStdout();
        EXPECT_NE(out.find(c.text), std::string::npos) << out;
    }
    CaptureStdout();
    input->getDown(4, 4);
    EXPECT_NE(GetCapturedStdout().find(" failed: Player '4' not supported. Max players is '4'\n"), std::string::npos);
}

TEST_F(InputModuleTest, Touches) {
    // State comes from comparing the same slot in both arrays. Slot 2 is down just now, giving
    // PRESSED and DOWN; slot 3 was down just before, giving RELEASED; slot 4 is down in both,
    // giving DOWN alone.
    input->touches[2] = {10, 20, true, 7};
    input->previousTouches[3] = {1, 2, true, 8};
    input->touches[4] = {5, 6, true, 9};
    input->previousTouches[4] = {5, 6, true, 9};

    const zr_Touch pressed = input->getTouch(2);
    EXPECT_EQ(pressed.x, 10.0f);
    EXPECT_EQ(pressed.y, 20.0f);
    EXPECT_EQ(pressed.identifier, 7);
    EXPECT_EQ(pressed.state, PRESSED | DOWN);
    EXPECT_TRUE(pressed.pressed);
    EXPECT_EQ(input->getTouch(3).state, RELEASED);
    EXPECT_TRUE(input->getTouch(3).released);
    EXPECT_EQ(input->getTouch(4).state, DOWN);

    CaptureStdout();
    const zr_Touch beyond = input->getTouch(10);
    EXPECT_NE(GetCapturedStdout().find("[ZR_INPUT] Assertion 'i < MAX_TOUCHES' at "), std::string::npos);
    EXPECT_EQ(beyond.state, 0u);
    CaptureStdout();
    // A negative index is answered without a report, unlike index 10 above, which fails the
    // assertion.
    EXPECT_EQ(input->getTouch(-1).identifier, 0);
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(InputModuleTest, PauseMessagesSetItsFlag) {
    messenger().broadcast(zr_Message(ZR_MESSAGE_PAUSE, false));
    EXPECT_TRUE(input->paused);
    messenger().broadcast(zr_Message(ZR_MESSAGE_RESUME, false));
    EXPECT_FALSE(input->paused);
    // Destroying the module must take it off both message lists, or a later broadcast would call
    // into freed memory.
    input.reset();
    EXPECT_EQ(messenger().listenerCount(ZR_MESSAGE_PAUSE), 0u);
    EXPECT_EQ(messenger().listenerCount(ZR_MESSAGE_RESUME), 0u);
}

TEST_F(InputModuleTest, ControllersFollowHotPlugging) {
    {
        // The inner scope detaches the pad at its closing brace. The module notices neither change
        // by itself; each needs an update() before the mode and the controller list follow.
        VirtualPad pad;
        input->update();
        EXPECT_EQ(input->inputMode, 0);
        EXPECT_EQ(input->getControllers().size(), 1u);
    }
    input->update();
    EXPECT_EQ(input->inputMode, 2);
    EXPECT_TRUE(input->getControllers().empty());
}

TEST_F(InputModuleTest, DeletedModuleIsNoLongerCalledBack) {
    input.reset();
    // The pad is attached after the module is gone, so that updateInput() has a new device to deal
    // with while no module exists.
    VirtualPad pad;
    vexl::updateInput(); // AddressSanitizer reports a call into the deleted module
    SUCCEED();
}

TEST_F(InputModuleTest, CursorHelpers) {
    auto* touchA = new zr_Entity("zr_touchpoint");
    auto* touchB = new zr_Entity("zr_touchpoint");
    auto* other = new zr_Entity("zr_node");
    root()->addChild(touchA);
    root()->addChild(other);
    other->addChild(touchB);
    // Besides hiding the mouse, this requests the deletion of zr_touchpoint entities at different
    // depths: one sits under the root, the other under a zr_node that must survive. They disappear
    // with the manager's update.
    hideCursor();
    EXPECT_FALSE(vexl::isMouseVisible());
    manager().update();
    ASSERT_EQ(root()->getChildren(), std::vector<zr_Entity*>{other});
    EXPECT_TRUE(other->getChildren().empty());
    showCursor();
    EXPECT_TRUE(vexl::isMouseVisible());
    hideCursor(); // no touch points: only the cursor
    EXPECT_FALSE(vexl::isMouseVisible());
}

} // namespace
