#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

#include <string>

// Builds "zr_editor" entities: placement and colour defaults, then the camera
// keys and the picking component.
class zr_EditorCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;
};
