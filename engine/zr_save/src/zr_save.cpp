/*
 * Converts entity trees to XML and back by recursion. Loading parses the whole text first, then
 * builds the entities and hands each property to the serializer registered for its key, or to the
 * default one. Saving walks the tree into a document in memory and touches the disk only once that
 * text is complete. Both directions share the serializer map, while the property lists per type
 * affect writing alone.
 */
#include "zr_save/src/zr_save.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_log/zr_assert.h"
#include "zr_entity/src/creators/zr_save_creator.h"
#include "zr_log/zr_log.h"
#include "zr_resource/src/loader/zr_save_resource_loader.h"
#include "zr_resource/src/zr_resource.h"
#include "zr_save/src/zr_default_property_serializer.h"
#include "zr_util/replacing_write.h"
#include "zr_property/zr_property_map.h"
#include "zr_util/xml_depth.h"

#include <vexl/assets.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>

namespace {

// Equals the key that registerSerializer computes from the default serializer's Type(), which is
// how the fallback is found in the same map.
const std::uint32_t defaultSerializerKey = zr_StringHash("default").GetHash();

} // namespace

zr_Save::zr_Save() {
    registerSerializer(new zr_DefaultPropertySerializer);
    setSavedProperties("zr_save", {zr_StringHash("file").GetHash()});
    zr_SaveCreator::saveLoader = this;
}

zr_Save::~zr_Save() {
    // A zr_Save constructed later takes over this pointer, so it is cleared only while it still
    // refers to this object; otherwise the newer loader would be cut off.
    if (zr_SaveCreator::saveLoader == this) {
        zr_SaveCreator::saveLoader = nullptr;
    }
    for (const auto& [key, serializer] : propertySerializer) {
        delete serializer;
    }
}

void zr_Save::registerSerializer(zr_IPropertySerializer* serializer) {
    const std::string type = serializer->Type();
    ZR_ASSERT("ZR_SAVE", this->propertySerializer.count(zr_StringHash(serializer->Type()).GetHash()) == 0,
              "Serializer for property %s already registered", type.c_str());
    zr_IPropertySerializer*& slot = propertySerializer[zr_StringHash(type).GetHash()];
    // A new key starts with a null slot, where delete does nothing. The comparison keeps a
    // serializer that is registered twice from being freed and then stored again.
    if (slot != serializer) {
        delete slot;
    }
    slot = serializer;
}

void zr_Save::setSavedProperties(zr_StringHash entityType, std::vector<std::uint32_t> propertyKeys) {
    if (savedProperties.count(entityType.GetHash()) != 0) {
        ZR_LOG(4, "ZR_SAVE", "Entity %u already added", entityType.GetHash());
    }
    // A second list for a type replaces the first as a whole; the two are not merged.
    savedProperties[entityType.GetHash()] = std::move(propertyKeys);
}

void zr_Save::loadInto(zr_Entity* target, const std::string& path) {
    if (!zr_Resource::instance) {
        ZR_LOG(3, "ZR_SAVE", "No resource manager to load '%s'", path.c_str());
        return;
    }
    zr_Resource::instance->enqueue(new zr_SaveResourceLoader(path, target));
}

std::vector<zr_Entity*> zr_Save::loadFile(const std::string& path) {
    pugi::xml_document document;
    // A default-constructed result counts as failed, so an exception or a failed stream, which
    // both skip load_buffer, ends in the same branch as malformed text.
    pugi::xml_parse_result parsed;
    try {
        const std::stringstream stream = vexl::readAsset(path);
        if (!stream.fail()) {
            const std::string text = stream.str();
            // Text refused by the depth check is passed with length 0, which pugixml reports as an
            // error, so it is never parsed.
            parsed = document.load_buffer(text.data(), zr_xmlDepthAllowed(text, path) ? text.size() : 0);
        }
    } catch (const std::exception&) {
        // A name the asset reader refuses reads as a missing file.
    }
    if (!parsed) {
        ZR_LOG(4, "ZR_SAVE", "Loading of file '%s' failed!", path.c_str());
        return {};
    }
    const pugi::xml_node root = document.child("zr_Save");
    if (!root) {
        ZR_LOG(4, "ZR_SAVE", "No Root Element Found!");
        return {};
    }
    std::vector<zr_Entity*> entities;
    int nodes = 0;
    for (const pugi::xml_node node : root.children()) {
        ++nodes;
        if (node.type() == pugi::node_element && std::strcmp(node.name(), "Entity") == 0) {
            entities.push_back(loadEntity(nullptr, node));
        }
    }
    ZR_LOG(6, "ZR_SAVE", "Loaded '%d' entities from file '%s'.", nodes, path.c_str());
    return entities;
}

// Works from the inside out: properties and child entities first, then the setup of this entity,
// then the link to its parent. A nested child is therefore set up and attached before its own
// parent has been set up.
zr_Entity* zr_Save::loadEntity(zr_Entity* parent, pugi::xml_node element, int depth) {
    const std::string type = element.attribute("type").as_string();
    auto* entity = new zr_Entity(type);
    ZR_LOG(6, "ZR_SAVE", "Loading entity '%s'.", type.c_str());
    for (const pugi::xml_node node : element.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (std::strcmp(node.name(), "Property") == 0) {
            loadProperty(entity, node);
        } else if (std::strcmp(node.name(), "Entity") == 0) {
            // Bounds the recursion. With a limit of 3, an entity at depth 2 still loads its
            // children at depth 3, but those load no children of their own.
            if (depth < zr_XML_MAX_DEPTH) {
                loadEntity(entity, node, depth + 1);
            } else {
                ZR_LOG(4, "ZR_SAVE", "Entity '%s' nested deeper than %d levels left out.", node.attribute("type").as_string(),
                       zr_XML_MAX_DEPTH);
            }
        }
    }
    ZR_LOG(6, "ZR_SAVE", "Creating entity.");
    // Without a factory the entity is still returned, holding just what the file gave it.
    if (zr_EntityFactory* factory = zr_EntityFactory::instance) {
        factory->setupEntity(type, entity, zr_PropertyMap(), nullptr);
    }
    if (parent) {
        ZR_LOG(6, "ZR_SAVE", "Adding entity to '%s'.", parent->getType().c_str());
        parent->addChild(entity);
    }
    return entity;
}

void zr_Save::loadProperty(zr_Entity* entity, pugi::xml_node element) {
    const std::uint32_t key = element.attribute("id").as_uint();
    ZR_LOG(6, "ZR_SAVE", "Loading property '%u'.", key);
    // The serializer writes through this reference, so nothing has to be stored back afterwards.
    zr_PropertyValue& record = entity->getProperty(zr_StringHash(key));
    if (propertySerializer.count(key) == 0) {
        ZR_LOG(6, "ZR_SAVE", "Using default serializer.");
    }
    if (zr_IPropertySerializer* serializer = serializerFor(key)) {
        serializer->load(element, key, record);
    }
}

bool zr_Save::save(zr_Entity* entity, const std::string& path, bool withRoot) {
    if (!entity) {
        ZR_LOG(3, "ZR_SAVE", "Entity can not be nullptr");
        return false;
    }
    pugi::xml_document document;
    const pugi::xml_node root = document.append_child("zr_Save");
    if (withRoot) {
        saveEntity(entity, root);
    } else {
        for (zr_Entity* child : entity->getChildren()) {
            saveEntity(child, root);
        }
    }
    // Rendered to memory in full first, so the write gets finished text and is the one step left
    // that can fail with a reason in error.
    std::ostringstream text;
    document.save(text, "\t", pugi::format_indent);
    std::string error;
    if (!writeFileReplacing(path, text.str(), error)) {
        ZR_LOG(3, "ZR_SAVE", "Saving of file '%s' failed: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void zr_Save::saveEntity(zr_Entity* entity, pugi::xml_node parent) {
    pugi::xml_node element = parent.append_child("Entity");
    element.append_attribute("type").set_value(entity->getType().c_str());
    saveProperties(entity, element);
    // Tested after the entity's own element and properties are written, so only the children are
    // left out. A value that is unset or not a bool does not count as false, and the children are
    // saved.
    if (entity->hasProperty("zr_save.save")) {
        const zr_PropertyValue& keep = entity->getProperty("zr_save.save");
        if (keep.set && keep.type == ZR_TYPE_BOOL && !keep.getValue<bool>()) {
            return;
        }
    }
    for (zr_Entity* child : entity->getChildren()) {
        saveEntity(child, element);
    }
}

void zr_Save::saveProperties(zr_Entity* entity, pugi::xml_node element) {
    const auto listed = savedProperties.find(zr_StringHash(entity->getType()).GetHash());
    // An empty list is still a list: such a type writes no properties, while a type without an
    // entry falls through to writing them all.
    if (listed != savedProperties.end()) {
        for (const std::uint32_t key : listed->second) {
            if (entity->hasProperty(zr_StringHash(key))) {
                saveProperty(entity, key, element);
            }
        }
        return;
    }
    ZR_ASSERT("ZR_SAVE", false, "No propertys to save set for entity type '%s'", entity->getType().c_str());
    for (const std::uint32_t key : entity->getPropertyKeys()) {
        saveProperty(entity, key, element);
    }
}

void zr_Save::saveProperty(zr_Entity* entity, std::uint32_t key, pugi::xml_node element) {
    const zr_PropertyValue& value = entity->getProperty(zr_StringHash(key));
    zr_IPropertySerializer* serializer = serializerFor(key);
    // Decided before append_child, so a skipped property leaves no empty "Property" element in the
    // file.
    if (!value.set || !serializer) {
        return;
    }
    serializer->save(element.append_child("Property"), key, value);
}

// Tries the property's own key, then the default one. The constructor registers a default
// serializer and no method removes entries, so the null result is only a guard that both callers
// check.
zr_IPropertySerializer* zr_Save::serializerFor(std::uint32_t propertyKey) const {
    auto found = propertySerializer.find(propertyKey);
    if (found == propertySerializer.end()) {
        found = propertySerializer.find(defaultSerializerKey);
    }
    return found == propertySerializer.end() ? nullptr : found->second;
}
