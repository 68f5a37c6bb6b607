/*
 * Makes entities by looking up a creator by type name and running it on a new or existing entity.
 * The caller's properties go in before the creator runs, so it can read them, and defaults it
 * merely binds give way to them. The optional component and the observers follow, so observers see
 * the configured entity.
 */
#include "zr_entity/src/zr_entity_factory.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_ientity_creation_observer.h"
#include "zr_entity/src/zr_ientity_creator.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_property/zr_property_map.h"

zr_EntityFactory::~zr_EntityFactory() {
    for (const auto& [type, creator] : creators) {
        delete creator;
    }
    for (zr_IEntityCreationObserver* observer : observers) {
        delete observer;
    }
}

void zr_EntityFactory::registerCreator(zr_IEntityCreator* creator) {
    zr_IEntityCreator* c = creator;
    ZR_ASSERT("ZR_ENTITTY_FACTORY", creators.count(c->createsType()) == 0, "Creator already exists '%s'",
              c->createsType().c_str());
    zr_IEntityCreator*& slot = creators[c->createsType()];
    // Registering the same creator again must not delete the object that is about to be stored.
    // For a new type the slot is null, and deleting null does nothing.
    if (slot != c) {
        delete slot;
    }
    slot = c;
}

bool zr_EntityFactory::hasCreator(const std::string& type) const {
    return creators.count(type) != 0;
}

void zr_EntityFactory::addObserver(zr_IEntityCreationObserver* observer) {
    observers.push_back(observer);
}

zr_Entity* zr_EntityFactory::create(const std::string& type, const zr_PropertyMap& properties, zr_Component* component) {
    zr_Entity* entity = new zr_Entity(type);
    ZR_LOG(7, "ZR_ENTITY_FACTORY", "Creating entity '%s'.", type.c_str());
    return setupEntity(type, entity, properties, component);
}

zr_Entity* zr_EntityFactory::setupEntity(const std::string& type, zr_Entity* entity, const zr_PropertyMap& properties,
                                         zr_Component* component) {
    const auto found = creators.find(type);
    // An unknown type is only logged: the entity still gets its properties, the optional component
    // and the observer calls.
    if (found == creators.end()) {
        ZR_LOG(3, "ZR_ENTITTY_FACTORY", "Creator does not exist '%s'", type.c_str());
    }
    zr_Entity::setProperties(entity, properties);
    if (found != creators.end()) {
        found->second->create(entity);
    }
    if (component) {
        entity->addComponent(component);
    }
    for (zr_IEntityCreationObserver* observer : observers) {
        observer->entityCreated(entity);
    }
    return entity;
}
