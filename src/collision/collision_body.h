#pragma once

#include <cstdint>

#include "math/vector2d.h"

// A geometric shape of the game's own, tested apart from the physics world.
// The intersection test dispatches on the other shape's type, so a pair of
// shapes gives the same answer in both directions.
class CollisionBody {
public:
    static constexpr std::int32_t boxType = 0;
    static constexpr std::int32_t circleType = 2;

    virtual ~CollisionBody() = default;
    CollisionBody(const CollisionBody&) = delete;
    CollisionBody& operator=(const CollisionBody&) = delete;

    virtual void setPosition(double x, double y) = 0;
    virtual Vector2d getSize() const = 0;
    virtual void setSize(double w, double h) = 0;
    // False for a shape type this family does not know.
    virtual bool intersects(const CollisionBody& other) const = 0;
    virtual bool contains(double x, double y) const = 0;
    virtual Vector2d getPosition() const = 0;
    // The position truncated toward zero.
    virtual std::int32_t getX() const = 0;
    virtual std::int32_t getY() const = 0;

    std::int32_t getShapeType() const { return shapeType; }

    // Added to the position by a box's setPosition; a circle ignores it.
    Vector2d offset;

protected:
    explicit CollisionBody(std::int32_t type) : shapeType(type) {}

    // The sampled circle-against-box test both shapes use: corners of the box
    // in the circle, or the circle's extreme points or centre in the box.
    static bool circleMeetsBox(const CollisionBody& circle, const CollisionBody& box);
    // Truncation toward zero, held within the int range (NaN gives 0).
    static std::int32_t truncateToInt(double v);

private:
    std::int32_t shapeType;
};
