#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

#include <string>

// Builds "zr_particle" entities: placement defaults and one zr_ParticleComponent.
class zr_ParticleCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
