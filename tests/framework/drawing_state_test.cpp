/*
 * Checks the global drawing state by its numbers, without a window: the modelview matrix with its
 * stack, the scale factor, and the drawing and sprite colours with their alpha stacks. The matrix
 * tests build up a transform and send a point through it with apply(). The fixture resets only the
 * matrix and scale, so the colour tests set their own starting values.
 */
#include <gtest/gtest.h>

#include "vexl/drawing_state.h"

namespace {

struct Point {
    double x;
    double y;
};

// Treats the point as (x, y, 1) and leaves out the bottom row, which is enough for moves, turns
// and scales.
Point apply(const vexl::Mat3& m, double x, double y) {
    return {m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

class DrawingState : public ::testing::Test {
protected:
    void SetUp() override {
        vexl::resetMatrixState();
        vexl::setScaleFactor(1.0);
    }
    void TearDown() override {
        vexl::resetMatrixState();
        vexl::setScaleFactor(1.0);
    }
};

} // namespace

// The last call acts on the point first: (1, 0) turns to (0, 1), then moves by 10 * 1.5 = 15 to
// (15, 1).
TEST_F(DrawingState, TranslateInVirtualUnitsThenRotate) {
    vexl::setScaleFactor(1.5);
    vexl::translate(10, 0);
    vexl::rotate(90);
    const Point p = apply(vexl::modelview, 1, 0);
    EXPECT_NEAR(p.x, 15.0, 1e-5);
    EXPECT_NEAR(p.y, 1.0, 1e-5);
}

TEST_F(DrawingState, PositiveRotationTurnsClockwiseOnScreen) {
    vexl::rotate(90);
    const Point p = apply(vexl::modelview, 0, -1);  // up on screen
    EXPECT_NEAR(p.x, 1.0, 1e-6);                   // becomes right
    EXPECT_NEAR(p.y, 0.0, 1e-6);
}

// (1, 1) is scaled to (2, 3) and then moved to (7, 10). Multiplied on the left, it would give (12,
// 24). modelviewTranslate takes its numbers as they are.
TEST_F(DrawingState, ScaleMultipliesOnTheRight) {
    vexl::modelviewTranslate(5, 7);
    vexl::scale(2.0, 3.0);
    const Point p = apply(vexl::modelview, 1, 1);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
}

TEST_F(DrawingState, MatrixStackRestoresExactly) {
    vexl::modelviewTranslate(3, 4);
    const vexl::Mat3 saved = vexl::modelview;
    vexl::pushMatrix();
    vexl::rotate(33);
    vexl::scale(4);
    vexl::popMatrix();
    EXPECT_EQ(vexl::modelview, saved);
    vexl::popMatrix();  // empty stack: unchanged
    EXPECT_EQ(vexl::modelview, saved);
    vexl::resetModelview();
    EXPECT_EQ(vexl::modelview, vexl::Mat3::identity());
}

// 128 * 128 / 255 = 64.25 gives 64. The pops after an alpha of 0 show that old values are stored,
// since 0 could not be divided back.
TEST(AlphaStack, PushMultipliesAndPopRestores) {
    vexl::setColor(10, 20, 30, 255);
    vexl::pushAlpha(128);
    EXPECT_EQ(vexl::getDrawingColor().alpha, 128);
    vexl::pushAlpha(128);
    EXPECT_EQ(vexl::getDrawingColor().alpha, 64);
    vexl::pushAlpha(0);
    EXPECT_EQ(vexl::getDrawingColor().alpha, 0);
    vexl::popAlpha();
    vexl::popAlpha();
    EXPECT_EQ(vexl::getDrawingColor().alpha, 128);
    vexl::popAlpha();
    EXPECT_EQ(vexl::getDrawingColor(), (vexl::Rgba{10, 20, 30, 255}));
    vexl::popAlpha();  // empty stack: unchanged
    EXPECT_EQ(vexl::getDrawingColor().alpha, 255);
}

TEST(AlphaStack, SpriteAlphaHasItsOwnStack) {
    vexl::setSpriteColor(255, 255, 255, 255);
    vexl::setAlpha(255);
    vexl::pushSpriteAlpha(200);
    EXPECT_EQ(vexl::getSpriteColor().alpha, 200);
    vexl::pushSpriteAlpha(200);
    // 200 * 200 / 255 = 156.86, cut down to 156 and not rounded.
    EXPECT_EQ(vexl::getSpriteColor().alpha, 156);
    EXPECT_EQ(vexl::getDrawingColor().alpha, 255);
    vexl::popSpriteAlpha();
    EXPECT_EQ(vexl::getSpriteColor().alpha, 200);
    vexl::popSpriteAlpha();
    EXPECT_EQ(vexl::getSpriteColor().alpha, 255);
}

TEST(ColorState, SettingColourWithoutAlphaKeepsAlpha) {
    vexl::setColor(1, 2, 3, 40);
    vexl::setColor(vexl::Color(7, 8, 9));
    EXPECT_EQ(vexl::getDrawingColor(), (vexl::Rgba{7, 8, 9, 40}));
    vexl::setSpriteColor(5, 6, 7, 99);
    vexl::setSpriteColor(1, 1, 1);
    EXPECT_EQ(vexl::getSpriteColor(), (vexl::Rgba{1, 1, 1, 99}));
    // Back to opaque colours, as the state outlives the test.
    vexl::setSpriteColor(255, 255, 255, 255);
    vexl::setColor(0, 0, 0, 255);
}
