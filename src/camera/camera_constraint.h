#pragma once

#include "object/entity.h"

// A framing box in world units (x right, y down), passed by value.
struct FramingBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
};

// A level object that tells the game camera what must be in view. The level
// steps it and tests it against the creatures, but never draws it.
class CameraConstraint : public Entity {
public:
    CameraConstraint();

    // Constraints are never drawn.
    void draw() override;

    // The box grown to take in what this constraint wants shown.
    virtual FramingBox extendBox(FramingBox box) = 0;
    // The box that this constraint alone wants shown; the camera starts from
    // the first active constraint's.
    virtual FramingBox getBox(FramingBox box) = 0;

    // Only active constraints take part in the framing.
    bool active = false;
};
