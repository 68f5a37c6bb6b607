/*
 * Implements the scene tree's node, which owns its children and components and stores properties
 * by name hash. Attaching a child under the manager's root registers the components of its whole
 * subtree, and detaching unregisters them. Removed children leave null gaps, so methods that walk
 * the list close the gaps first or start behind the leading ones. Deletion by message goes through
 * the entity manager's queue, and the destructor takes the entity out of that queue.
 */
#include "zr_entity/src/zr_entity.h"

#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_log/zr_assert.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"
#include "zr_property/zr_property_map.h"

#include <algorithm>

zr_Entity::zr_Entity(const std::string& type) : type(type) {
    pausedRecord = &getProperty("paused");
    pausedRecord->setValue(false);
    listen(ZR_MESSAGE_DELETE_ENTITY, this);
    listen(0, this);
}

zr_Entity::~zr_Entity() {
    // Weak handles expire before the teardown, so code called from here cannot lock a
    // half-destroyed entity.
    handle.reset();
    if (parent) {
        // This already unregisters the components of the subtree, so the loop below unregisters
        // this entity's own a second time.
        parent->removeChild(this);
    }
    for (const auto& [componentId, component] : components) {
        component->unregisterComponent();
        component->unregisterListeners();
        delete component;
    }
    components.clear();
    compactChildren();
    for (zr_Entity* child : children) {
        // Without a parent, a child's destructor does not call removeChild on the list that is
        // being emptied below.
        child->parent = nullptr;
    }
    while (!children.empty()) {
        zr_Entity* child = children.back();
        children.pop_back();
        delete child;
    }
    // Cleared after the components are deleted, since they may hold pointers into the property
    // storage.
    properties.clear();
    unlisten(ZR_MESSAGE_DELETE_ENTITY, this);
    unlisten(0, this);
    if (zr_EntityManager* manager = zr_EntityManager::instance) {
        // Keeps a dangling pointer out of the deletion queue when a queued entity dies earlier,
        // for example with its parent.
        manager->forgetEntity(this);
    }
}

void zr_Entity::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_DELETE_ENTITY) {
        ZR_LOG(7, "ZR_ENTITY", "Deleting Entity with id '%u' and type '%s'.", id, type.c_str());
        zr_EntityManager::instance->deleteEntity(this);
    }
}

std::vector<zr_MessageListener*> zr_Entity::getChildListeners() {
    compactChildren();
    return {children.begin(), children.end()};
}

bool zr_Entity::hasProperty(zr_StringHash key) const {
    return properties.count(key.GetHash()) != 0;
}

zr_PropertyValue& zr_Entity::getProperty(zr_StringHash key) {
    return properties[key.GetHash()];
}

void zr_Entity::setProperty(zr_StringHash key, const zr_PropertyValue& value) {
    zr_PropertyValue& record = getProperty(key);
    // The caller may pass the very record that getProperty returned; copying it onto itself is
    // skipped.
    if (&record != &value) {
        record = value;
    }
}

std::vector<std::uint32_t> zr_Entity::getPropertyKeys() const {
    std::vector<std::uint32_t> keys;
    keys.reserve(properties.size());
    for (const auto& [key, record] : properties) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

void zr_Entity::setProperties(zr_Entity* entity, const zr_PropertyMap& map) {
    for (const auto& [name, value] : map) {
        entity->setProperty(zr_StringHash(name), value);
    }
}

void zr_Entity::addChild(zr_Entity* child) {
    if (child->parent) {
        child->parent->removeChild(child);
    }
    child->parent = this;
    children.push_back(child);
    const zr_Entity* top = this;
    // Only a tree whose top is the manager's root is live. In a detached tree the child's
    // components wait until that tree is attached.
    while (top->parent) {
        top = top->parent;
    }
    const zr_EntityManager* manager = zr_EntityManager::instance;
    if (manager && top == manager->getRoot()) {
        child->registerComponents();
    }
}

void zr_Entity::removeChild(zr_Entity* child) {
    if (!child) {
        return; // a null would match a gap
    }
    // Starting behind the leading gaps lets front-to-back removal find each child at the first
    // place searched.
    const auto searchFrom = children.begin() + static_cast<std::ptrdiff_t>(leadingRemoved);
    const auto found = std::find(searchFrom, children.end(), child);
    if (found == children.end()) {
        return;
    }
    *found = nullptr;
    ++removedChildren;
    while (leadingRemoved < children.size() && !children[leadingRemoved]) {
        ++leadingRemoved;
    }
    // With 4 children, the second removal gives 4 > 4 and keeps the gaps; the third gives 6 > 4
    // and closes them.
    if (removedChildren * 2 > children.size()) {
        compactChildren();
    }
    // Done last, when the list and its counters agree again, because unregistering calls into the
    // components.
    detachFromParent(child);
}

void zr_Entity::compactChildren() const {
    if (removedChildren == 0) {
        return;
    }
    std::erase(children, nullptr);
    removedChildren = 0;
    leadingRemoved = 0;
}

void zr_Entity::detachFromParent(zr_Entity* child) {
    child->unregisterComponents();
    child->parent = nullptr;
}

void zr_Entity::deleteChildren() {
    // The entry at leadingRemoved is a live child on each turn: removeChild either moves the index
    // past the new gap or compacts and resets it to 0. With three children, the first removal sets
    // it to 1, and the second compacts the list to one child at index 0.
    while (leadingRemoved < children.size()) {
        zr_Entity* child = children[leadingRemoved];
        removeChild(child);
        zr_EntityManager::instance->deleteEntity(child);
    }
    compactChildren();
}

void zr_Entity::addComponent(zr_Component* component) {
    components[component->id] = component;
    component->entity = this;
    // A component binds its properties in init, so its entity is set before this and registration
    // follows it.
    component->init();
    if (parent) {
        component->registerListeners();
        component->registerComponent();
    }
}

zr_Component* zr_Entity::removeComponent(std::uint32_t componentId) {
    const auto found = components.find(componentId);
    if (found == components.end()) {
        ZR_ASSERT("ZR_ENTITY", false, "Requested Component with id %d not found", componentId);
        return nullptr;
    }
    zr_Component* component = found->second;
    component->unregisterComponent();
    component->unregisterListeners();
    component->entity = nullptr;
    components.erase(found);
    return component;
}

std::size_t zr_Entity::countComponents(zr_StringHash type) const {
    return static_cast<std::size_t>(std::count_if(components.begin(), components.end(), [type](const auto& entry) {
        return zr_StringHash(entry.second->getType()) == type;
    }));
}

void zr_Entity::registerComponents() {
    for (const auto& [componentId, component] : components) {
        component->registerListeners();
        component->registerComponent();
    }
    compactChildren();
    for (zr_Entity* child : children) {
        child->registerComponents();
    }
}

void zr_Entity::unregisterComponents() {
    for (const auto& [componentId, component] : components) {
        component->unregisterComponent();
        component->unregisterListeners();
    }
    compactChildren();
    for (zr_Entity* child : children) {
        child->unregisterComponents();
    }
}

void zr_Entity::setPaused(bool paused) {
    // Going through bound restores a bool if the property was meanwhile assigned a value of
    // another type.
    pausedRecord->bound(false) = paused;
    compactChildren();
    for (zr_Entity* child : children) {
        child->setPaused(paused);
    }
}
