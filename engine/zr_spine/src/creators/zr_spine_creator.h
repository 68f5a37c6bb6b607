#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// Builds "zr_spine" entities: position (0, 0, 0), scale (1, 1) and rotation 0
// unless given, and one skeleton component showing the resource named "spine".
class zr_SpineCreator : public zr_IEntityCreator {
public:
    // An entity without "spine" is reported and still gets its component.
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
