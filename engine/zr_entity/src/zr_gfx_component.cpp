/*
 * Ties an entity's transform and look properties to records that the accessors read through, so
 * init must run before any accessor is called.
 */
#include "zr_entity/src/zr_gfx_component.h"

#include "zr_entity/src/zr_entity.h"

std::string zr_GfxComponent::getType() {
    return "zr_GfxComponent";
}

void zr_GfxComponent::init() {
    positionRecord = entity->bindRecord("position", zr_Vector3{0, 0, 0});
    scaleRecord = entity->bindRecord("scale", zr_Vector2{0, 0});
    rotationRecord = entity->bindRecord("rotation", 0.0);
    pivotRecord = entity->bindRecord("pivot", zr_Vector2{0.5f, 0.5f});
    colourRecord = entity->bindRecord("colour", std::uint32_t{0xFFFFFFFFu});
    // Asked before depth is bound, so the answer reflects the entity's own properties.
    const double defaultDepth = entity->hasProperty("depth") ? 0.0 : 50.0;
    depthRecord = entity->bindRecord("depth", defaultDepth);
}
