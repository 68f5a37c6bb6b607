/*
 * Turns an entity into a touch pointer by binding its own defaults first, then running the
 * "zr_spine" creator on it and adding the component that follows the touch.
 */
#include "zr_spine/src/creators/zr_touch_point_creator.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_spine/src/components/zr_touch_point_update_component.h"
#include "zr_property/zr_property_map.h"
#include "zr_property/zr_vector.h"

#include <cstdint>
#include <string>

void zr_TouchPointCreator::create(zr_Entity* entity) {
    // Bound before setupEntity, whose creator offers (0, 0, 0): the value already there stays, and
    // with it z at -1.
    entity->bindProperty("position", zr_Vector3{0.0f, 0.0f, -1.0f});
    entity->bindProperty("spine", std::string("pointer"));
    // Holds until the first update writes the real touch state.
    entity->bindProperty("collision_disabled", true);
    entity->bindProperty("b2fixture_sensor", true);
    entity->bindProperty("b2_world", std::uint32_t{1});
    zr_EntityFactory::instance->setupEntity("zr_spine", entity, zr_PropertyMap(), nullptr);
    entity->addComponent(new zr_TouchPointUpdateComponent);
    entity->bindProperty("b2body_type", std::int32_t{1});
}

std::string zr_TouchPointCreator::createsType() {
    return "zr_touchpoint";
}
