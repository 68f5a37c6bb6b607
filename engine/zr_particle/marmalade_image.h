#pragma once

#include <zrfx/anim_image.h>

struct zr_GfxResource;

// A shape of the effects library whose picture is an image resource of the resource
// manager, named by the file name's last part; the record is held until destruction.
class MarmaladeImage : public zrfx::AnimImage {
public:
    ~MarmaladeImage() override;
    // Takes the image resource named after the part of the file name past its last slash or
    // backslash; an unknown name throws from the resource manager.
    bool loadPicture(const char* fileName) override;

    // The image record, null until loaded.
    zr_GfxResource* resource() const { return record; }

private:
    zr_GfxResource* record = nullptr;
};
