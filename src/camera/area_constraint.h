#pragma once

#include <vector>

#include "camera/camera_constraint.h"
#include "zr_util/timer.h"

// A region of the level (its collision shape) that, once a leader walks into
// it, adds a point of interest (its position) to the view. It stays active for
// two seconds after the last leader contact, or less once every leader that
// touched it has gone more than `range` away horizontally or is being removed.
class AreaConstraint : public CameraConstraint {
public:
    // Inactive; the loader sets the point and the area.
    AreaConstraint();

    // Drops at most one tracked leader per step; inactive when none is
    // tracked or the linger time has run out.
    void step() override;
    // A leader activates it, restarts the linger time and is tracked.
    void onCollision(Quenvik* creature) override;
    // The union with the point.
    FramingBox extendBox(FramingBox box) override;
    // The point alone.
    FramingBox getBox(FramingBox box) override;
    // A deleted leader leaves the tracked list.
    void forget(const Entity* object) override;

    // Seconds the constraint stays active after the last leader contact.
    Timer lingerTimer{2.0};
    // Horizontal distance from the point beyond which a tracked leader is let go.
    float range = 300.0f;
    // Leaders that touched the area, in order of first contact (not owned).
    std::vector<Quenvik*> tracked;
};
