/*
 * Binds the entity's properties before adding the component that shows the document and the one
 * that copies the parent's position, so the values are set by then.
 */
#include "zr_rocket/components/zr_rocket_creator.h"

#include "zr_rocket/components/zr_rocket_component.h"
#include "zr_components/zr_copy_property_from_parent_component.h"
#include "zr_entity/src/zr_entity.h"

void zr_RocketCreator::create(zr_Entity* entity) {
    // Read back from the property, as the document name below has to match it.
    const std::string file = *entity->bindProperty("zr_rocket.file", std::string("demo.rml"));
    entity->bindProperty("zr_rocket.document", file);
    entity->bindProperty("zr_rocket.screenspace", true);
    entity->bindProperty("position", zr_Vector3{0.0f, 0.0f, 50.0f});
    entity->addComponent(new zr_RocketComponent);
    entity->addComponent(new zr_CopyPropertyFromParentComponent("position", "position"));
}

std::string zr_RocketCreator::createsType() { return "zr_rocket"; }
