#pragma once

#include <cstdint>

#include "math/vector2d.h"

// An axis-aligned rectangle: top-left corner (x, y) in world units, integer
// size. Every edge belongs to the rectangle.
class Rect {
public:
    Rect() = default;
    Rect(double x, double y, std::int32_t w, std::int32_t h) : x(x), y(y), w(w), h(h) {}

    void setPosition(double px, double py) {
        x = px;
        y = py;
    }
    void setSize(std::int32_t width, std::int32_t height) {
        w = width;
        h = height;
    }
    Vector2d getPosition() const { return {x, y}; }
    Vector2d getSize() const { return {static_cast<double>(w), static_cast<double>(h)}; }
    double getX() const { return x; }
    double getY() const { return y; }
    std::int32_t getWidth() const { return w; }
    std::int32_t getHeight() const { return h; }

    // True when x <= px <= x + w and y <= py <= y + h.
    bool contains(double px, double py) const;
    bool contains(const Vector2d& p) const { return contains(p.x, p.y); }
    // Rectangles that only touch along an edge or at a corner overlap.
    bool overlaps(const Rect& o) const;

private:
    double x = 0.0;
    double y = 0.0;
    std::int32_t w = 10;
    std::int32_t h = 10;
};
