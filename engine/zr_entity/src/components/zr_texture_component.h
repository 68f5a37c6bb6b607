#pragma once

#include "zr_entity/src/zr_gfx_component.h"

struct zr_GfxResource;

// Draws one image at the entity's position, scale and pivot. It holds the one
// image reference its creator took for its whole life, so the image's page
// stays loaded while the component lives and after.
class zr_TextureComponent : public zr_GfxComponent {
public:
    explicit zr_TextureComponent(zr_GfxResource* image);

    std::string getType() override;
    void update() override {}
    // Joins the GFX manager's drawing list only, not the update list.
    void registerComponent() override;
    void unregisterComponent() override;
    void draw(zr_Render* render) override;

    const zr_GfxResource* getImage() const { return image; }

private:
    zr_GfxResource* image;
};
