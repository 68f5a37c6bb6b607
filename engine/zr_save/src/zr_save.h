#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "zr_entity/src/creators/zr_save_loader.h"
#include "zr_property/zr_string_hash.h"

class zr_Entity;
class zr_IPropertySerializer;

// Entity-tree save files: root "zr_Save", nested "Entity" elements (attribute
// "type") with "Property" children (attribute "id", the key; the rest is the
// serializer's). Reads build entities through the entity factory; writes go
// through a temporary file so an old save survives a failed or interrupted write.
// While it lives it is the loader of "zr_save" entities.
class zr_Save : public zr_SaveLoader {
public:
    // Registers the "default" serializer; "zr_save" entities save only "file".
    zr_Save();
    // Deletes every serializer.
    ~zr_Save() override;
    zr_Save(const zr_Save&) = delete;
    zr_Save& operator=(const zr_Save&) = delete;

    // Takes ownership. Registered under the key of its Type(): a property of
    // that name is read and written by it. A second one for the same key
    // replaces (and frees) the first after an assertion.
    void registerSerializer(zr_IPropertySerializer* serializer);
    // The properties written for entities of the type, in this order.
    void setSavedProperties(zr_StringHash entityType, std::vector<std::uint32_t> propertyKeys);

    // Queues the file's load on the resource manager: two engine steps later its
    // top-level entities are the target's last children, in file order.
    void loadInto(zr_Entity* target, const std::string& path) override;
    // The file's top-level entities, in file order and in no tree; the caller
    // owns them. Empty after a log line when the file is missing, malformed or
    // has no "zr_Save" root.
    std::vector<zr_Entity*> loadFile(const std::string& path);
    // A new entity of the element's type with its properties and its subtree,
    // set up by the type's creator (file values win over the creator's
    // defaults) and appended to the parent when one is given. `depth` is the
    // element's own (1 at the top); entities nested deeper than the XML depth
    // limit are left out with a log line.
    zr_Entity* loadEntity(zr_Entity* parent, pugi::xml_node element, int depth = 1);
    // Reads one "Property" element into the entity.
    void loadProperty(zr_Entity* entity, pugi::xml_node element);

    // Writes the entity (withRoot) or each of its children as the file's
    // top-level entities. False after a log line when nothing could be written;
    // the file at the path is then as it was.
    bool save(zr_Entity* entity, const std::string& path, bool withRoot);
    // Appends the entity's "Entity" element with its properties and subtree.
    // An entity whose "zr_save.save" is false (a "zr_save" entity) keeps its
    // children out: they come back from its own file when it is loaded.
    void saveEntity(zr_Entity* entity, pugi::xml_node parent);
    // The type's saved properties, or every property (after an assertion) when
    // the type has no list; unset values are left out.
    void saveProperties(zr_Entity* entity, pugi::xml_node element);

    // The one save module, null outside the engine's start-up and shut-down.
    static inline zr_Save* instance = nullptr;

private:
    zr_IPropertySerializer* serializerFor(std::uint32_t propertyKey) const;
    void saveProperty(zr_Entity* entity, std::uint32_t key, pugi::xml_node element);

    std::map<std::uint32_t, zr_IPropertySerializer*> propertySerializer; // owned
    std::map<std::uint32_t, std::vector<std::uint32_t>> savedProperties;
};
