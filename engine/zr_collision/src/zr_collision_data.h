#pragma once

// Base of the user data records that the physics module sets on every body and
// fixture it makes; owned by the module.
class zr_CollisionData {
public:
    virtual ~zr_CollisionData() = default;
};
