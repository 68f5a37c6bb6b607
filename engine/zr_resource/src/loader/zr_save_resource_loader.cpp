#include "zr_resource/src/loader/zr_save_resource_loader.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_save/src/zr_save.h"

zr_SaveResourceLoader::zr_SaveResourceLoader(std::string fileName, zr_Entity* target)
    : zr_IResourceLoader(nullptr), target(target), fileName(std::move(fileName)) {}

zr_SaveResourceLoader::~zr_SaveResourceLoader() {
    abort();
}

void zr_SaveResourceLoader::load() {
    ZR_LOG(6, "ZR_RESOURCE", "Loading entity '%s'", fileName.c_str());
    entities = zr_Save::instance->loadFile(fileName);
}

void zr_SaveResourceLoader::postLoad() {}

void zr_SaveResourceLoader::finish() {
    if (!target) {
        return; // kept, and freed with the loader
    }
    for (zr_Entity* entity : entities) {
        ZR_LOG(6, "ZR_RESOURCE", "Adding entity '%s' to node '%s'", entity->getType().c_str(),
               target->getType().c_str());
        target->addChild(entity);
    }
    entities.clear();
}

void zr_SaveResourceLoader::abort() {
    while (!entities.empty()) {
        delete entities.back();
        entities.pop_back();
    }
}
