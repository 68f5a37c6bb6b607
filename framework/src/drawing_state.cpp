/*
 * Holds the global drawing state: the modelview matrix, the scale factor, a drawing colour and a
 * sprite colour, with stacks for the matrix and both alphas. New transforms multiply on the right,
 * so they act within the frame set by the earlier ones. Pushes and pops must pair; a pop on an
 * empty stack changes nothing. The state is shared and unlocked, so it must not be used from
 * several threads at once.
 */
#include "vexl/drawing_state.h"

#include "vexl/opengl.h"

#include <epoxy/gl.h>

#include <cmath>
#include <deque>

namespace vexl {

Mat3 modelview;

namespace {

constexpr double kPi = 3.141592653589793;

double scaleFactor = 1.0;
std::deque<Mat3> matrixStack;

Rgba drawingColor{0, 0, 0, 255};
std::deque<unsigned char> alphaStack;

Rgba spriteColor{255, 255, 255, 255};
std::deque<unsigned char> spriteAlphaStack;

void multiply(const Mat3& a) { modelview = modelview * a; }

// The pushed alpha scales the current one, so nested fades compound: 128 pushed onto 255 gives
// 128, and 128 again gives 64. The old value is saved because division could not undo the rounding
// or a factor of 0.
void pushOnto(unsigned char& current, std::deque<unsigned char>& stack, unsigned char alpha) {
    stack.push_back(current);
    current = static_cast<unsigned char>((static_cast<unsigned>(alpha) * current) / 255u);
}

void popFrom(unsigned char& current, std::deque<unsigned char>& stack) {
    if (stack.empty()) {
        return;
    }
    current = stack.back();
    stack.pop_back();
}

} // namespace

double getScaleFactor() { return scaleFactor; }
void setScaleFactor(double factor) { scaleFactor = factor; }
double getScreenWidth() { return getCanvasWidth() / scaleFactor; }
double getScreenHeight() { return getCanvasHeight() / scaleFactor; }
Vec2 getScreenSize() { return {getScreenWidth(), getScreenHeight()}; }

void resetModelview() { modelview = Mat3::identity(); }

void rotate(double degrees) {
    const double r = kPi * degrees / 180.0;
    const auto c = static_cast<float>(std::cos(r));
    const auto s = static_cast<float>(std::sin(r));
    multiply(Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}});
}

// Takes logical units; modelviewTranslate takes units that are already scaled. Mixing them up
// misplaces drawing whenever the factor is not 1.
void translate(double x, double y) {
    modelviewTranslate(static_cast<float>(x * scaleFactor), static_cast<float>(y * scaleFactor));
}

void modelviewTranslate(float x, float y) { multiply(Mat3{{1, 0, x, 0, 1, y, 0, 0, 1}}); }

void scale(double factor) { modelviewScale(static_cast<float>(factor), static_cast<float>(factor)); }
void scale(double xfactor, double yfactor) {
    modelviewScale(static_cast<float>(xfactor), static_cast<float>(yfactor));
}

void modelviewScale(float xfactor, float yfactor) { multiply(Mat3{{xfactor, 0, 0, 0, yfactor, 0, 0, 0, 1}}); }

void pushMatrix() { matrixStack.push_back(modelview); }

void popMatrix() {
    if (matrixStack.empty()) {
        return;
    }
    modelview = matrixStack.back();
    matrixStack.pop_back();
}

// Drops the saved matrices too, so an unmatched push does not carry over. The alpha stacks are
// left alone.
void resetMatrixState() {
    modelview = Mat3::identity();
    matrixStack.clear();
}

void setColor(Color color) { setColor(color.getRed(), color.getGreen(), color.getBlue()); }
void setColor(Color color, unsigned char alpha) {
    setColor(color.getRed(), color.getGreen(), color.getBlue(), alpha);
}
// Keeps the alpha, so a colour change between pushAlpha and popAlpha stays faded; the overload
// with alpha replaces it until the pop.
void setColor(unsigned char red, unsigned char green, unsigned char blue) {
    drawingColor.red = red;
    drawingColor.green = green;
    drawingColor.blue = blue;
}
void setColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    drawingColor = Rgba{red, green, blue, alpha};
}
void setAlpha(unsigned char alpha) { drawingColor.alpha = alpha; }
void pushAlpha(unsigned char alpha) { pushOnto(drawingColor.alpha, alphaStack, alpha); }
void popAlpha() { popFrom(drawingColor.alpha, alphaStack); }
Rgba getDrawingColor() { return drawingColor; }

void setSpriteColor(unsigned char red, unsigned char green, unsigned char blue) {
    spriteColor.red = red;
    spriteColor.green = green;
    spriteColor.blue = blue;
}
void setSpriteColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha) {
    spriteColor = Rgba{red, green, blue, alpha};
}
void setSpriteAlpha(unsigned char alpha) { spriteColor.alpha = alpha; }
void pushSpriteAlpha(unsigned char alpha) { pushOnto(spriteColor.alpha, spriteAlphaStack, alpha); }
void popSpriteAlpha() { popFrom(spriteColor.alpha, spriteAlphaStack); }
Rgba getSpriteColor() { return spriteColor; }

// The caller must keep the result for as long as blending should stay off. If blending was off
// already the guard is empty, so a nested call does not switch it on under an outer one.
Finally disableBlending() {
    if (glIsEnabled(GL_BLEND) == GL_FALSE) {
        return Finally();
    }
    glDisable(GL_BLEND);
    return Finally([] { glEnable(GL_BLEND); });
}

} // namespace vexl
