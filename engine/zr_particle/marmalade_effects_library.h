#pragma once

#include <zrfx/effects_library.h>

// The particle module's effects library: files are read with PugiXMLLoader, shapes are
// MarmaladeImages.
class MarmaladeEffectsLibrary : public zrfx::EffectsLibrary {
public:
    MarmaladeEffectsLibrary();
    ~MarmaladeEffectsLibrary() override;

protected:
    std::unique_ptr<zrfx::XMLLoader> createReader() const override;
    std::unique_ptr<zrfx::AnimImage> makeImage() const override;
};
