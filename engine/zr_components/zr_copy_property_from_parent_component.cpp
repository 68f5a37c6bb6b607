/*
 * Polls the parent on each update instead of linking the two properties, so a change in the parent
 * arrives with this component's next update.
 */
#include "zr_components/zr_copy_property_from_parent_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"

zr_CopyPropertyFromParentComponent::zr_CopyPropertyFromParentComponent(const std::string& property,
                                                                       const std::string& target)
    : property(property), target(target.empty() ? property : target) {}

std::string zr_CopyPropertyFromParentComponent::getType() {
    return "zr_CopyPropertyFromParentComponent";
}

void zr_CopyPropertyFromParentComponent::update() {
    // Looked up anew each time, so a move to another parent takes effect by itself. Without a
    // parent, or when it lacks the property, the target keeps its last value.
    zr_Entity* parent = entity->getParent();
    const zr_StringHash key(property);
    if (parent && parent->hasProperty(key)) {
        entity->setProperty(zr_StringHash(target), parent->getProperty(key));
    }
}

void zr_CopyPropertyFromParentComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_CopyPropertyFromParentComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_CopyPropertyFromParentComponent::init() {}
