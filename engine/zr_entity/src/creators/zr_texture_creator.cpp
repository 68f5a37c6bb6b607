/*
 * Resolves the entity's image name to a resource and adds the component that draws it.
 */
#include "zr_entity/src/creators/zr_texture_creator.h"

#include "zr_entity/src/components/zr_texture_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_assert.h"
#include "zr_resource/src/zr_resource.h"

void zr_TextureCreator::create(zr_Entity* entity) {
    entity->bindProperty("position", zr_Vector3{0, 0, 50});
    entity->setProperty("scale", zr_PropertyValue(zr_Vector2{1, 1}));
    entity->setProperty("colour", zr_PropertyValue(std::uint32_t{0xFFFFFFFFu}));
    ZR_ASSERT("TextureCreator", entity->hasProperty("texture") != 0, "ERROR: No value for texture defined!");
    const std::string name = *entity->bindProperty("texture", std::string());

    zr_GfxResource* image = nullptr;
    // Looked up before the component is allocated, so a throw leaves no component behind.
    zr_Resource::instance->getGfx(name, image); // throws for an unknown or empty name
    auto* component = new zr_TextureComponent(image);

    // Velocity and rotation from the caller are overwritten, like scale and colour above; position
    // is only bound and keeps a value already set.
    entity->setProperty("velocity", zr_PropertyValue(zr_Vector2{0, 0}));
    entity->setProperty("rotation", zr_PropertyValue(0.0));
    entity->addComponent(component);
}

std::string zr_TextureCreator::createsType() {
    return "zr_texture";
}
