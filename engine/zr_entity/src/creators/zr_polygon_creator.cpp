/*
 * Turns an entity that holds an outline into a drawn polygon with an optional physics body.
 * Defaults are bound first and give way to values the caller already set; then comes the drawing
 * component, then one collision component picked by the body type. Each early return leaves the
 * entity with whatever was bound or added up to that point.
 */
#include "zr_entity/src/creators/zr_polygon_creator.h"

#include "zr_entity/src/components/zr_polygon_component.h"
#include "zr_collision/src/components/zr_collision_chain_component.h"
#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_collision/src/components/zr_property_access.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"

#include <cstdint>

void zr_PolygonCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{0, 0, 50});
    entity->bindProperty("scale", zr_Vector2{1, 1});
    entity->bindProperty("velocity", zr_Vector2{0, 0});
    entity->bindProperty("rotation", 0.0);
    entity->bindProperty("colour", std::uint32_t{0xFFFFFFFFu});
    using Images = zr_PolygonComponent;
    for (const Images::ImageName& image : {Images::top, Images::bottom, Images::left, Images::right, Images::fill,
                                           Images::topLeft, Images::topRight, Images::bottomLeft,
                                           Images::bottomRight}) {
        entity->bindProperty(image.property, std::string(image.defaultName));
    }

    // Checked after the defaults are bound, so an entity without an outline still has its
    // position, scale, colour and image names.
    if (!entity->hasProperty("vertices")) {
        ZR_LOG(3, "zr_PolygonCreator", "Missing Parameter 'vertices'");
        return;
    }
    entity->addComponent(new zr_PolygonComponent);

    // Read as the collision component reads its own properties, so that a value
    // of another number type decides the same way here and there.
    using zr_PropertyAccess::number;
    if (number<bool>(*entity, "no_collision", false)) {
        return;
    }
    // Bound before the collision component exists, because addComponent runs that component's init
    // at once.
    entity->bindProperty("b2body_type", std::int32_t{0});
    entity->bindProperty("collision_mask", std::uint32_t{0xffff});
    entity->bindProperty("collision_category", std::uint32_t{0x8000});
    if (number<std::int32_t>(*entity, "b2body_type", 0) != 0) {
        entity->addComponent(new zr_CollisionPolygonComponent);
    } else {
        entity->addComponent(new zr_CollisionChainComponent);
    }
}

std::string zr_PolygonCreator::createsType() {
    return "zr_polygon";
}
