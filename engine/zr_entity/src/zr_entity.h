#pragma once

#include "zr_message/src/zr_message_listener.h"
#include "zr_property/zr_property_value.h"
#include "zr_property/zr_string_hash.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class zr_Component;
class zr_PropertyMap;

// A node of the scene tree: a type, typed properties keyed by name hash, owned
// components and owned children. Its components are registered while it lies
// under the entity manager's root. Delete it by sending ZR_MESSAGE_DELETE_ENTITY.
class zr_Entity : public zr_MessageListener {
public:
    // Creates "paused" (false) and registers for ZR_MESSAGE_DELETE_ENTITY and,
    // to carry propagation to its children, for message id 0.
    explicit zr_Entity(const std::string& type);
    // Detaches from the parent, unregisters and deletes the components, deletes
    // the children (last first) and the properties, and leaves the messenger.
    ~zr_Entity() override;
    zr_Entity(const zr_Entity&) = delete;
    zr_Entity& operator=(const zr_Entity&) = delete;

    // Queues this entity's deletion on ZR_MESSAGE_DELETE_ENTITY.
    void onMessage(const zr_Message& message) override;
    // A copy of the children.
    std::vector<zr_MessageListener*> getChildListeners() override;

    std::string getType() const { return type; }
    // Expires when the entity's destruction begins: for holders that may
    // outlive the entity.
    std::weak_ptr<zr_Entity> getWeakHandle() const { return handle; }

    // Properties. A record keeps its address for the entity's life; its storage
    // changes only when a whole value is assigned to it.
    bool hasProperty(zr_StringHash key) const;
    // The record, created unset when missing.
    zr_PropertyValue& getProperty(zr_StringHash key);
    // The record becomes a copy of the value (unset when the value is unset).
    void setProperty(zr_StringHash key, const zr_PropertyValue& value);
    // Gives a missing or unset record the type and default; a record of another
    // type is converted or reset (zr_PropertyValue::bound). Returns the storage,
    // to be written in place; it lasts until a whole value is assigned to the
    // record, so readers that outlive such an assignment keep the record instead.
    template <zr_PropertyValueType T>
    auto* bindProperty(zr_StringHash key, const T& defaultValue) {
        return &getProperty(key).bound(defaultValue, key.GetHash());
    }
    // Binds like bindProperty and gives the record, for readers that keep it
    // and take the value through zr_PropertyValue::bound at every use.
    template <zr_PropertyValueType T>
    zr_PropertyValue* bindRecord(zr_StringHash key, const T& defaultValue) {
        zr_PropertyValue& record = getProperty(key);
        record.bound(defaultValue, key.GetHash());
        return &record;
    }
    // The keys of every property the entity has, in ascending order.
    std::vector<std::uint32_t> getPropertyKeys() const;
    // Every entry of the map becomes a property, in name order.
    static void setProperties(zr_Entity* entity, const zr_PropertyMap& map);

    // Tree.
    // Appends the child, detaching it from a previous parent first; registers its
    // subtree's components when this entity lies under the manager's root.
    void addChild(zr_Entity* child);
    // Detaches a child (unregistering its subtree's components); the caller owns it.
    // An entity that is not a child is left alone.
    void removeChild(zr_Entity* child);
    // Detaches every child and queues it for deletion at the next manager update.
    void deleteChildren();
    zr_Entity* getParent() const { return parent; }
    const std::vector<zr_Entity*>& getChildren() const {
        compactChildren();
        return children;
    }

    // Components.
    // Takes ownership, sets the component's entity and runs its init; registers
    // it at once when this entity has a parent.
    void addComponent(zr_Component* component);
    // Unregisters and hands back the component; null after an assertion when absent.
    zr_Component* removeComponent(std::uint32_t componentId);
    const std::map<std::uint32_t, zr_Component*>& getComponents() const { return components; }
    // Components whose type name hashes to the key.
    std::size_t countComponents(zr_StringHash type) const;
    // This entity's components in id order, then each child's subtree.
    void registerComponents();
    void unregisterComponents();

    // Writes "paused" of this entity and every descendant.
    void setPaused(bool paused);
    // Storage of "paused", valid until the property is assigned again; null
    // never happens for a live entity.
    const bool* getPausedStorage() const { return &pausedRecord->bound(false); }

private:
    void detachFromParent(zr_Entity* child);
    // Closes the gaps removals left, keeping the children's order.
    void compactChildren() const;

    std::string type;
    zr_Entity* parent = nullptr;
    // Owned. A removal leaves a null behind instead of shifting every later
    // sibling, so that removing thousands of siblings one by one stays linear;
    // the gaps are closed before the list is read and once they are half of it.
    mutable std::vector<zr_Entity*> children;
    mutable std::size_t removedChildren = 0; // nulls in children
    mutable std::size_t leadingRemoved = 0;  // nulls at its front
    std::map<std::uint32_t, zr_Component*> components;            // owned, by component id
    std::unordered_map<std::uint32_t, zr_PropertyValue> properties; // nodes keep their addresses
    std::shared_ptr<zr_Entity> handle{this, [](zr_Entity*) {}}; // owns nothing
    zr_PropertyValue* pausedRecord = nullptr; // "paused"; a save file may replace its value
};
