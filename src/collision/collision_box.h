#pragma once

#include "collision/collision_body.h"
#include "math/rect.h"

// An axis-aligned box; every edge belongs to it, so touching boxes intersect.
class CollisionBox : public CollisionBody {
public:
    // The first corner is (x, y) itself: the offset counts from the next setPosition on.
    CollisionBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, Vector2d offset);

    // Corner := (x, y) + offset.
    void setPosition(double x, double y) override;
    Vector2d getSize() const override;
    // Each side truncated toward zero.
    void setSize(double w, double h) override;
    bool intersects(const CollisionBody& other) const override;
    bool contains(double x, double y) const override;
    Vector2d getPosition() const override;
    std::int32_t getX() const override;
    std::int32_t getY() const override;

    Rect rect;
};
