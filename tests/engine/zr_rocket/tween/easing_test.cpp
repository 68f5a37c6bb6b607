/*
 * Pins the easing curves to known values. An easing function takes the progress from 0 to 1 and a
 * parameter that shapes the curve, where 0 selects the curve's default. The first test samples the
 * curves at three points with that default, the second checks the effect of the parameter.
 */
#include "zr_rocket/tween/easing.h"

#include <gtest/gtest.h>

namespace {

TEST(easing, ValuesAtStartMiddleAndEnd) {
    // The curves need not start at 0, end at 1 or stay between them. expIn is 2^(10 * (t - 1)) -
    // 0.001, so it ends at 0.999, yet its start is held at 0; backIn dips below 0 and backOut
    // rises above 1. For sine, elastic, bounce and back, the In and Out values at one half add up
    // to 1.
    const struct {
        const char* name;
        EasingFunction function;
        float at0, atHalf, at1;
    } cases[] = {
        {"linear", easing::linear, 0, 0.5f, 1},
        {"constOne", easing::constOne, 1, 1, 1},
        {"constZero", easing::constZero, 0, 0, 0},
        {"powIn", easing::powIn, 0, 0.25f, 1},
        {"powOut", easing::powOut, 0, 0.70710678f, 1},
        {"powInOut", easing::powInOut, 0, 0.5f, 1},
        {"expIn", easing::expIn, 0, 0.03025f, 0.999f},
        {"expOut", easing::expOut, 0, 0.96875f, 1},
        {"expInOut", easing::expInOut, 0.00048828125f, 0.5f, 0.99951171875f},
        {"sineIn", easing::sineIn, 0, 0.29289322f, 1},
        {"sineOut", easing::sineOut, 0, 0.70710678f, 1},
        {"sineInOut", easing::sineInOut, 0, 0.5f, 1},
        {"elasticIn", easing::elasticIn, 0, 0.02742446f, 1},
        {"elasticOut", easing::elasticOut, 0, 0.97257554f, 1},
        {"elasticInOut", easing::elasticInOut, 0, 0.5f, 1},
        {"bounceIn", easing::bounceIn, 0, 0.234375f, 1},
        {"bounceOut", easing::bounceOut, 0, 0.765625f, 1},
        {"bounceInOut", easing::bounceInOut, 0, 0.5f, 1},
        {"backIn", easing::backIn, 0, -0.0876975f, 1},
        {"backOut", easing::backOut, 0, 1.0876975f, 1},
        {"backInOut", easing::backInOut, 0, 0.5f, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.function(0.0f, 0.0f), c.at0, 1e-6) << c.name;
        EXPECT_NEAR(c.function(0.5f, 0.0f), c.atHalf, 1e-6) << c.name;
        EXPECT_NEAR(c.function(1.0f, 0.0f), c.at1, 1e-6) << c.name;
    }
}

TEST(easing, Parameters) {
    // powInOut: an odd whole part flips the second half's sign.
    EXPECT_NEAR(easing::powInOut(0.75f, 3.0f), 1.0f + 0.5f * -0.125f, 1e-6);
    // Progress 0.75 is doubled and lowered by 2 to -0.5. Its square gives 1 - 0.125 = 0.875; for
    // the power 3 above, the cube is already negative, so it is added and gives 0.9375.
    EXPECT_NEAR(easing::powInOut(0.75f, 2.0f), 1.0f - 0.5f * 0.25f, 1e-6);
    EXPECT_NEAR(easing::powInOut(0.75f, 0.0f), 1.0f - 0.5f * 0.25f, 1e-6);
    EXPECT_NEAR(easing::powIn(0.5f, 3.0f), 0.125f, 1e-6);
    // The Out form takes the root: 0.25^(1/4) is about 0.7071.
    EXPECT_NEAR(easing::powOut(0.25f, 4.0f), 0.70710678f, 1e-6);
    // The parameter is the base of the power, here 10^-5 in place of the default 2^-5.
    EXPECT_NEAR(easing::expOut(0.5f, 10.0f), 1.0f - 1e-5f, 1e-6);
    EXPECT_NEAR(easing::sineOut(0.5f, 2.0f), 0.5f, 1e-6);
    EXPECT_NEAR(easing::sineOut(0.5f, 1.0f), easing::sineOut(0.5f, 0.0f), 1e-7);
    EXPECT_NEAR(easing::elasticOut(0.5f, 1.0f), 1.03125f, 1e-6); // 2^-5 * sin(pi/2) + 1
    EXPECT_NEAR(easing::elasticIn(0.5f, 1.0f), -0.03125f, 1e-6); // -(2^-5) * sin(-3 pi/2)
}

} // namespace
