/*
 * Converts between the logical units callers use and the scaled units in which x, y, width and
 * height are stored: setters multiply by the scale factor, getters divide by it. Stored positions
 * count from the screen's centre, so the edge accessors shift by half the logical screen size. The
 * factor is read on each call, so changing it changes what stored values read back as.
 */
#include "vexl/drawable.h"

#include "vexl/drawing_state.h"

namespace vexl {

Drawable::~Drawable() = default;

void Drawable::setPos(double newX, double newY) {
    x = newX * getScaleFactor();
    y = newY * getScaleFactor();
}

void Drawable::setCenter(double newX, double newY) {
    const double s = getScaleFactor();
    const auto narrowScale = static_cast<float>(s);
    // At scale 2 a stored width of 100 is 50 units, so centring on 0 gives x = -50.
    x = s * (newX - (width / narrowScale) * 0.5);
    y = s * (newY - (height / narrowScale) * 0.5);
}

double Drawable::getX() const { return x / getScaleFactor(); }
void Drawable::setX(double value) { x = getScaleFactor() * value; }
double Drawable::getY() const { return y / getScaleFactor(); }
void Drawable::setY(double value) { y = getScaleFactor() * value; }

double Drawable::getLeft() const { return x / getScaleFactor() + getScreenWidth() / 2; }
void Drawable::setLeft(double value) { x = getScaleFactor() * (value - getScreenWidth() / 2); }
double Drawable::getTop() const { return y / getScaleFactor() + getScreenHeight() / 2; }
void Drawable::setTop(double value) { y = getScaleFactor() * (value - getScreenHeight() / 2); }

double Drawable::getRight() const { return (getScreenWidth() / 2 - x / getScaleFactor()) - getWidth(); }
// Uses the current width, so set the size first.
void Drawable::setRight(double value) { x = getScaleFactor() * ((getScreenWidth() / 2 - value) - getWidth()); }
double Drawable::getBottom() const { return (getScreenHeight() / 2 - y / getScaleFactor()) - getHeight(); }
void Drawable::setBottom(double value) { y = getScaleFactor() * ((getScreenHeight() / 2 - value) - getHeight()); }

float Drawable::getWidth() const { return width / static_cast<float>(getScaleFactor()); }
float Drawable::getHeight() const { return height / static_cast<float>(getScaleFactor()); }

} // namespace vexl
