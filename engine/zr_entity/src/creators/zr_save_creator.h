#pragma once

#include "zr_entity/src/zr_ientity_creator.h"

class zr_SaveLoader;

// "zr_save": loads the save file named by "file" into the entity through the
// save module; binds "zr_save.save" (false).
class zr_SaveCreator : public zr_IEntityCreator {
public:
    void create(zr_Entity* entity) override;
    std::string createsType() override;

    // The save module that loads the files; it registers itself (null: none).
    static inline zr_SaveLoader* saveLoader = nullptr;
};
