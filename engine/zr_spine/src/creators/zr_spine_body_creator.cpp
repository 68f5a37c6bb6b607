#include "zr_spine/src/creators/zr_spine_body_creator.h"

#include "zr_collision/src/components/zr_collision_spine_body_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_property/zr_property_map.h"

#include <cstdint>
#include <string>

void zr_SpineBodyCreator::create(zr_Entity* entity) {
    entity->bindProperty("b2body_fixed_rotation", false);
    entity->bindProperty("rotation", 90.0);
    entity->bindProperty("b2fixture_restitution", 0.5);
    entity->bindProperty("b2fixture_density", 0.1);
    entity->bindProperty("collision_category", std::uint32_t{0xffff});
    // Added before the skeleton component, so that the body exists when that
    // one announces its skeleton, even while it is registered.
    entity->addComponent(new zr_CollisionSpineBodyComponent);
    entity->bindProperty("spine", std::string("box"));
    zr_EntityFactory::instance->setupEntity("zr_spine", entity, zr_PropertyMap(), nullptr);
}

std::string zr_SpineBodyCreator::createsType() {
    return "zr_spine_body";
}
