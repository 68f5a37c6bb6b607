/*
 * Supplies the effects library with this module's own reader and image types; every call makes a
 * new object and hands its ownership to the caller.
 */
#include "zr_particle/marmalade_effects_library.h"

#include "zr_particle/marmalade_image.h"
#include "zr_particle/pugi_xml_loader.h"

#include <zrfx/effect.h>

MarmaladeEffectsLibrary::MarmaladeEffectsLibrary() = default;
MarmaladeEffectsLibrary::~MarmaladeEffectsLibrary() = default;

std::unique_ptr<zrfx::XMLLoader> MarmaladeEffectsLibrary::createReader() const {
    return std::make_unique<PugiXMLLoader>();
}

std::unique_ptr<zrfx::AnimImage> MarmaladeEffectsLibrary::makeImage() const {
    return std::make_unique<MarmaladeImage>();
}
