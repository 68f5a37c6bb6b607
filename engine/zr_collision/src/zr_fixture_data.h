#pragma once

#include "zr_collision/src/zr_collision_data.h"

#include <box2d/b2_fixture.h>

#include <cstdint>
#include <vector>

class zr_CollisionComponent;
class zr_Entity;

// User data of a fixture; contact messages carry pointers to it as "self" and
// "other". Deleted when Box2D says goodbye to the fixture.
class zr_FixtureData : public zr_CollisionData {
public:
    zr_FixtureData(zr_CollisionComponent* component, zr_Entity* entity, std::int32_t tag)
        : component(component), entity(entity), tag(tag) {}

    // The record a fixture carries, or null.
    static zr_FixtureData* of(b2Fixture* fixture) {
        return reinterpret_cast<zr_FixtureData*>(fixture->GetUserData().pointer);
    }

    // The owning component and its entity; both null once the component let go
    // of a body whose destruction had to wait for the end of a world step (no
    // contact message reaches them then).
    zr_CollisionComponent* component;
    zr_Entity* entity;
    b2Fixture* fixture = nullptr;     // set by zr_Collision::createFixture
    std::vector<b2Contact*> contacts; // touching now, in the order they began
    std::int32_t tag;                 // zr_StringHash of the fixture's role ("chain", "player", ...)
};
