#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

// "zr_rocket": an entity showing a UI document. Defaults: "zr_rocket.file"
// "demo.rml", "zr_rocket.document" the file name (its hash is the document id),
// "zr_rocket.screenspace" true, "position" (0, 0, 50) following the parent's.
class zr_RocketCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
