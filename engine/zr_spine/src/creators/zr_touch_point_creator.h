#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// Builds "zr_touchpoint" entities: a pointer skeleton ("spine" "pointer" unless
// given) that follows touch 0, with the sensor body properties a collision
// component reads, and the component that writes the touch into it every step.
class zr_TouchPointCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
