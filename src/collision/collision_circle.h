#pragma once

#include "collision/collision_body.h"

// A circle; its rim does not belong to it.
class CollisionCircle : public CollisionBody {
public:
    // Centred at (0, 0).
    explicit CollisionCircle(double radius);

    // Centre := (x, y); the offset is not applied.
    void setPosition(double x, double y) override;
    // (radius, radius).
    Vector2d getSize() const override;
    // Radius := w; h is ignored.
    void setSize(double w, double h) override;
    bool intersects(const CollisionBody& other) const override;
    // Strictly closer to the centre than the radius.
    bool contains(double x, double y) const override;
    // The centre.
    Vector2d getPosition() const override;
    std::int32_t getX() const override;
    std::int32_t getY() const override;

    double radius;
    Vector2d centre;
};
