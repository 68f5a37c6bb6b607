#pragma once

#include "zr_collision/src/components/zr_collision_component.h"

// The outline "vertices" (scene units, relative to the body's origin, either
// winding) cut into triangles, one fixture each.
class zr_CollisionPolygonComponent : public zr_CollisionComponent {
public:
    std::string getType() override;
    void init() override;
    void createFixtures() override;
};
