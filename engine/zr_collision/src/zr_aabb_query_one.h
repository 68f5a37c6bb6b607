#pragma once

#include <box2d/box2d.h>

class zr_CollisionComponent;

// Box query that stops at the first fixture and keeps its component.
class zr_AABBQueryOne : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override;

    zr_CollisionComponent* component = nullptr; // the first fixture's, or null
};
