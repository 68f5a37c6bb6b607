#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// "zr_texture": one image named by the property "texture", shown at scale
// (1, 1) in white whatever the entity held; position (0, 0, 50) by default.
// An image name the resource list lacks throws the resource manager's error.
class zr_TextureCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
