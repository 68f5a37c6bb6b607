/*
 * Passes the file name held by the entity, with the entity as target, to the registered save
 * loader.
 */
#include "zr_entity/src/creators/zr_save_creator.h"

#include "zr_entity/src/creators/zr_save_loader.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"

void zr_SaveCreator::create(zr_Entity* entity) {
    ZR_ASSERT("ZR_SAVE", entity->hasProperty("file"), "Missing file property to load!");
    entity->bindProperty("zr_save.save", false);
    if (!entity->hasProperty("file")) {
        return;
    }
    const zr_PropertyValue& file = entity->getProperty("file");
    // hasProperty is also true for a record that was created but never given a value, so set and
    // type are checked before the string is read.
    if (!file.set || file.type != ZR_TYPE_STRING) {
        return;
    }
    if (!saveLoader) {
        ZR_LOG(3, "ZR_SAVE", "No save module to load '%s'", file.getValue<std::string>().c_str());
        return;
    }
    saveLoader->loadInto(entity, file.getValue<std::string>());
}

std::string zr_SaveCreator::createsType() {
    return "zr_save";
}
