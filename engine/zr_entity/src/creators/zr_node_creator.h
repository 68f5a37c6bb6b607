#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// "zr_node": groups children and carries a position, (0, 0, 50) by default.
class zr_NodeCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
