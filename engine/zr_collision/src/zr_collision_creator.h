#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// "zr_collision": a body of the outline "vertices" (a zr_CollisionPolygonComponent)
// with "position", "scale", "velocity" and "rotation" defaulted.
class zr_CollisionCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
