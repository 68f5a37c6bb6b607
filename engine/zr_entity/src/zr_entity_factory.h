#pragma once

#include <map>
#include <string>
#include <vector>

class zr_Component;
class zr_Entity;
class zr_IEntityCreationObserver;
class zr_IEntityCreator;
class zr_PropertyMap;

// Makes entities by type name through the registered creators.
class zr_EntityFactory {
public:
    zr_EntityFactory() = default;
    // Deletes every creator and observer.
    ~zr_EntityFactory();
    zr_EntityFactory(const zr_EntityFactory&) = delete;
    zr_EntityFactory& operator=(const zr_EntityFactory&) = delete;

    // Takes ownership. A creator for a type already taken replaces (and frees)
    // the old one after an assertion.
    void registerCreator(zr_IEntityCreator* creator);
    bool hasCreator(const std::string& type) const;
    // Takes ownership of an observer of every configured entity.
    void addObserver(zr_IEntityCreationObserver* observer);

    // A new, detached entity of the type: the caller's properties first, then
    // the creator's defaults and components, then the optional component.
    // The caller owns it until it attaches it.
    zr_Entity* create(const std::string& type, const zr_PropertyMap& properties, zr_Component* component = nullptr);
    // Configures an existing entity as the type (see create).
    zr_Entity* setupEntity(const std::string& type, zr_Entity* entity, const zr_PropertyMap& properties,
                           zr_Component* component);

    // The one factory, null outside the engine's start-up and shut-down.
    static inline zr_EntityFactory* instance = nullptr;

private:
    std::map<std::string, zr_IEntityCreator*> creators;
    std::vector<zr_IEntityCreationObserver*> observers;
};
