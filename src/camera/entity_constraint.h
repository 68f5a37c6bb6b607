#pragma once

#include "camera/camera_constraint.h"

// Keeps one object in view: every leader has one for its whole life, and a
// switch puts one on the target it acts on. Active from construction.
class EntityConstraint : public CameraConstraint {
public:
    // The target is not owned.
    explicit EntityConstraint(Entity* target);

    // The union with the target's point; an airborne target widens the box
    // but leaves its vertical extent alone.
    FramingBox extendBox(FramingBox box) override;
    // The target's point (only its x while it is airborne); the box unchanged
    // when the target is missing, has no shape or is being removed.
    FramingBox getBox(FramingBox box) override;
    // Forgets the target when it is the object.
    void forget(const Entity* object) override;

    Entity* target = nullptr;
};
