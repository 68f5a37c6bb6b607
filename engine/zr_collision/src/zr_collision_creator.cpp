/*
 * Builds the starting state of a "zr_collision" entity: four property defaults are bound first and
 * the polygon collision component is added last, when they are already in place.
 */
#include "zr_collision/src/zr_collision_creator.h"

#include "zr_collision/src/components/zr_collision_polygon_component.h"
#include "zr_entity/src/zr_entity.h"

void zr_CollisionCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{0, 0, 0});
    entity->bindProperty("scale", zr_Vector2{1, 1});
    entity->bindProperty("velocity", zr_Vector2{0, 0});
    entity->bindProperty("rotation", 0.0);
    entity->addComponent(new zr_CollisionPolygonComponent);
}

std::string zr_CollisionCreator::createsType() {
    return "zr_collision";
}
