/*
 * Reads saved entities in load and moves them under a target in finish, owning them in between.
 * The constructor copies the file chain of whichever loader is reading at that moment, and load
 * adds its own file before it reads, so nested loaders know the files they sit inside.
 */
#include "zr_resource/src/loader/zr_save_resource_loader.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_save/src/zr_save.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace {

// The loader whose file is being read right now (main thread only).
const zr_SaveResourceLoader* reading = nullptr;

std::filesystem::path resolved(const std::string& fileName) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::weakly_canonical(fileName, error);
    return error ? std::filesystem::path(fileName) : file;
}

} // namespace

zr_SaveResourceLoader::zr_SaveResourceLoader(std::string fileName, zr_Entity* target)
    : zr_IResourceLoader(nullptr), target(target), fileName(std::move(fileName)) {
    if (reading) {
        enclosingFiles = reading->enclosingFiles;
    }
}

zr_SaveResourceLoader::~zr_SaveResourceLoader() {
    abort();
}

void zr_SaveResourceLoader::load() {
    ZR_LOG(6, "ZR_RESOURCE", "Loading entity '%s'", fileName.c_str());
    const std::filesystem::path file = resolved(fileName);
    // If a.sav loads b.sav and that names a.sav again, the third loader starts with both files and
    // stops here.
    if (std::find(enclosingFiles.begin(), enclosingFiles.end(), file) != enclosingFiles.end()) {
        std::cerr << "'" << fileName << "' is loaded inside itself through \"zr_save\" entities; that load is left out.\n";
        return;
    }
    enclosingFiles.push_back(file);
    // The previous reader comes back on success and on error alike, or later loaders would inherit
    // a chain they are not part of.
    const zr_SaveResourceLoader* outer = std::exchange(reading, this);
    try {
        entities = zr_Save::instance->loadFile(fileName);
    } catch (...) {
        reading = outer;
        throw;
    }
    reading = outer;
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
    // The target has them now; without this the destructor would delete them as well.
    entities.clear();
}

void zr_SaveResourceLoader::abort() {
    while (!entities.empty()) {
        delete entities.back();
        entities.pop_back();
    }
}
