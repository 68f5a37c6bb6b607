#include "zr_entity/src/zr_gfx_component.h"

#include "zr_entity/src/zr_entity.h"

std::string zr_GfxComponent::getType() {
    return "zr_GfxComponent";
}

void zr_GfxComponent::init() {
    position = entity->bindProperty("position", zr_Vector3{0, 0, 0});
    scale = entity->bindProperty("scale", zr_Vector2{0, 0});
    rotation = entity->bindProperty("rotation", 0.0);
    pivot = entity->bindProperty("pivot", zr_Vector2{0.5f, 0.5f});
    colour = entity->bindProperty("colour", std::uint32_t{0xFFFFFFFFu});
    const double defaultDepth = entity->hasProperty("depth") ? 0.0 : 50.0;
    depth = entity->bindProperty("depth", defaultDepth);
}
