#pragma once

namespace vexl {

// Something positioned on the canvas. Position and size are stored in pixels
// (top-left corner, relative to the canvas centre, y down) and exchanged in
// virtual units. The side accessors measure from the screen's edges and need
// a window.
class Drawable {
public:
    Drawable() = default;
    virtual ~Drawable();
    virtual void step() = 0;
    virtual void draw() = 0;
    // Top-left corner, virtual units.
    virtual void setPos(double x, double y);
    // Places the centre at (x, y), virtual units.
    virtual void setCenter(double x, double y);

    double getX() const;
    void setX(double value);
    double getY() const;
    void setY(double value);
    double getLeft() const;
    void setLeft(double value);
    double getTop() const;
    void setTop(double value);
    double getRight() const;
    void setRight(double value);
    double getBottom() const;
    void setBottom(double value);
    float getWidth() const;
    float getHeight() const;

protected:
    double x = 0.0;      // pixels
    double y = 0.0;
    float width = 0.0f;  // pixels
    float height = 0.0f;
};

} // namespace vexl
