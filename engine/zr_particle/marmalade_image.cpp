/*
 * Ties a shape to an image record, given back on reload or destruction.
 */
#include "zr_particle/marmalade_image.h"

#include "zr_resource/src/zr_resource.h"

#include <string>

MarmaladeImage::~MarmaladeImage() {
    if (record != nullptr) {
        zr_Resource::releaseGfx(record);
    }
}

bool MarmaladeImage::loadPicture(const char* fileName) {
    const std::string name(fileName);
    const std::size_t slash = name.find_last_of("/\\");
    const std::string resourceName = slash == std::string::npos ? name : name.substr(slash + 1);
    zr_GfxResource* taken = nullptr;
    zr_Resource::instance->getGfx(resourceName, taken);
    // The old record goes only after the new one is taken, so a throwing getGfx leaves the image
    // as it was.
    if (record != nullptr) {
        zr_Resource::releaseGfx(record);
    }
    record = taken;
    return true;
}
