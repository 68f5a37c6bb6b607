#pragma once

#include <memory>

#include "collision/collision_body.h"

// Owner of one game collision shape; every level object and the level derive from it.
class Collidable {
public:
    Collidable() = default;
    virtual ~Collidable() = default;
    Collidable(const Collidable&) = delete;
    Collidable& operator=(const Collidable&) = delete;

    // False when either side has no shape.
    virtual bool collidesWith(const Collidable& other) const;

    // Replaces (and deletes) the current shape; returns the new one.
    CollisionBody* setBody(std::unique_ptr<CollisionBody> body);

    // Null until a shape is set.
    std::unique_ptr<CollisionBody> shape;
};
