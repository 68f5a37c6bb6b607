/*
 * Gives an entity its transform defaults and then the component that shows the skeleton.
 */
#include "zr_spine/src/creators/zr_spine_creator.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_assert.h"
#include "zr_spine/src/components/zr_spine_component.h"
#include "zr_property/zr_vector.h"

void zr_SpineCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{0.0f, 0.0f, 0.0f});
    entity->bindProperty("scale", zr_Vector2{1.0f, 1.0f});
    entity->bindProperty("rotation", 0.0);
    ZR_ASSERT("TextureCreator", entity->hasProperty("spine") == true, "ERROR: No value for 'spine' defined!");
    // Added last, so that position, scale and rotation are already bound when the component starts
    // to use them.
    entity->addComponent(new zr_SpineComponent);
}

std::string zr_SpineCreator::createsType() {
    return "zr_spine";
}
