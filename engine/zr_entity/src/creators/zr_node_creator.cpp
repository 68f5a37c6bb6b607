/*
 * Binds a default position and adds no component to the entity.
 */
#include "zr_entity/src/creators/zr_node_creator.h"

#include "zr_entity/src/zr_entity.h"

void zr_NodeCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{0, 0, 50});
}

std::string zr_NodeCreator::createsType() {
    return "zr_node";
}
