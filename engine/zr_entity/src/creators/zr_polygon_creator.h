#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// "zr_polygon": a ground polygon of the outline "vertices" with the nine
// ground images unless the entity names others; position (0, 0, 50), scale
// (1, 1) and white unless set. Unless "no_collision" is set, a physics body of
// the outline joins it: a closed chain for a static body ("b2body_type" 0, the
// default), triangles otherwise; category 0x8000 and mask 0xffff unless set.
// Without "vertices" the entity gets no component (one log line).
class zr_PolygonCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
