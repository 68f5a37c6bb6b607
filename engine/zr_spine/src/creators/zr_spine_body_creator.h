#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// Builds "zr_spine_body" entities: a skeleton entity (resource "box" unless
// given) with a physics body that may turn, one polygon per bounding box of
// the skeleton. The engine offers it; the game does not register it.
class zr_SpineBodyCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
