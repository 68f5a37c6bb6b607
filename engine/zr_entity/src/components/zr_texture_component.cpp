/*
 * Joins the GFX manager's drawing list and, when drawn, passes itself to the renderer, which takes
 * the image from it. Without a GFX manager, registering and unregistering do nothing.
 */
#include "zr_entity/src/components/zr_texture_component.h"

#include "zr_gfx/zr_gfx.h"
#include "zr_render/zr_render.h"

zr_TextureComponent::zr_TextureComponent(zr_GfxResource* image) : image(image) {
    priority = 50;
}

std::string zr_TextureComponent::getType() {
    return "zr_TextureComponent";
}

void zr_TextureComponent::registerComponent() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->addComponent(this);
    }
}

void zr_TextureComponent::unregisterComponent() {
    if (zr_GFXManager* gfx = zr_GFXManager::instance) {
        gfx->removeComponent(this);
    }
}

void zr_TextureComponent::draw(zr_Render* render) {
    render->drawTexture(this);
}
