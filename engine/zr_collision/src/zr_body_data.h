#pragma once

#include "zr_collision/src/zr_collision_data.h"

#include <cstdint>

class zr_CollisionComponent;
class zr_Entity;

// User data of a root body. Deleted by zr_Collision::destroyBody.
class zr_BodyData : public zr_CollisionData {
public:
    zr_BodyData(zr_CollisionComponent* component, zr_Entity* entity, std::int32_t tag)
        : component(component), entity(entity), tag(tag) {}

    // The owning component and its entity; both null once the component let go
    // of a body whose destruction had to wait for the end of a world step.
    zr_CollisionComponent* component;
    zr_Entity* entity;
    std::int32_t tag; // zr_StringHash of the body's role ("root")
};
