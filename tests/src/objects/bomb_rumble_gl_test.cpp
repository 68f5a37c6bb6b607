/*
 * Sets off bombs with a virtual game controller attached and checks that the rumble depends on the
 * switch behind the bomb's vibration pointer, while the explosion, its statistics and the camera
 * shake happen in every case.
 */
#include "objects/bomb.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <vexl/window.h>

#include "items_fixture.h"
#include "progression/statistics.h"
#include "virtual_device.h"

namespace {

// Controllers need the window's input; SDL drops joystick input without focus
// unless told otherwise.
class BombRumbleTest : public zr_test::ItemsFixture {
protected:
    BombRumbleTest() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        vexl::showWindow("bomb", 160, 90, false, {16, 9}, {16, 9});
    }
    ~BombRumbleTest() override { vexl::destroyWindow(); }
};

TEST_F(BombRumbleTest, ExplosionRumblesEveryControllerOnlyWhileTheSwitchIsOn) {
    vexl_test::VirtualDevice pad(15, 6, 1);
    bool on = true;
    bool off = false;
    struct Case {
        bool* vibration;
        int rumbles;
    };
    // A bomb without a switch, its pointer being null, counts as switched off.
    for (const Case c : {Case{&on, 1}, Case{&off, 0}, Case{nullptr, 0}}) {
        // The pad and the statistics outlive each bomb, so both are reset to count one explosion
        // only.
        pad.rumbled = {};
        statistics->bombs_exploded = 0;
        Bomb* bomb = add(new Bomb(map.get()));
        bomb->vibration = c.vibration;
        bomb->trigger(0);
        EXPECT_EQ(pad.rumbled.calls, c.rumbles);
        if (c.rumbles > 0) {
            // 0.7 * 65535 is 45874.5, so the tolerance of 1 accepts rounding in either direction.
            EXPECT_NEAR(pad.rumbled.low, 0.7 * 0xFFFF, 1);
        }
        EXPECT_TRUE(bomb->exploded);
        EXPECT_EQ(statistics->bombs_exploded, 1);
        EXPECT_EQ(map->camera.shakeAmplitude, 5.0);
        map->deleteObjects();
    }
}

} // namespace
