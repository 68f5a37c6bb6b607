#pragma once

#include <box2d/box2d.h>

#include <vector>

class zr_CollisionComponent;

// Box query that collects the component of every fixture reported.
class zr_AABBQueryAll : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override;

    std::vector<zr_CollisionComponent*> components; // one entry per fixture
};
