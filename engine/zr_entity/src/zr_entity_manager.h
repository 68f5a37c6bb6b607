#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class zr_Component;
class zr_Entity;

// Owns the scene tree's root and updates the registered components, highest
// priority first. Structural changes are queued and applied at the start of
// the next update: additions, then deletions (each entity first told with
// ZR_MESSAGE_ENTITY_DELETED), then removals.
class zr_EntityManager {
public:
    // Creates the root entity "root"; the messenger must exist.
    zr_EntityManager();
    // Deletes the queued entities outside the tree, then tells the tree with
    // ZR_MESSAGE_ENTITY_DELETED and deletes it.
    ~zr_EntityManager();
    zr_EntityManager(const zr_EntityManager&) = delete;
    zr_EntityManager& operator=(const zr_EntityManager&) = delete;

    zr_Entity* getRoot() const { return root; }

    // Queues the component for the update list.
    void addComponent(zr_Component* component);
    // Queues its removal from the update list; a pending addition is cancelled
    // instead, and a component not in the list is ignored.
    void removeComponent(zr_Component* component);
    // Queues the entity for deletion, once.
    void deleteEntity(zr_Entity* entity);
    // Drops a queued entity that is being deleted by other means.
    void forgetEntity(zr_Entity* entity);

    // processPending, then update every listed component that is not paused.
    void update();
    void processPending();

    // Entities of exactly the type in the subtree of start (the root by default),
    // depth-first, start included.
    std::vector<zr_Entity*> findEntitiesByType(const std::string& type) const;
    std::vector<zr_Entity*> findEntitiesByType(const std::string& type, zr_Entity* start) const;
    zr_Entity* findEntityByType(const std::string& type) const;
    // The entity with the id in the subtree of start, or null.
    zr_Entity* findEntityById(std::uint32_t id, zr_Entity* start) const;
    // Whether the entity lies in the tree that other belongs to.
    bool isInTree(const zr_Entity* entity, const zr_Entity* other) const;
    // The tree as indented lines of "type (id)".
    std::string dumpTree() const;

    const std::vector<zr_Component*>& getUpdateList() const { return updateList; }

    // The one manager, null outside the engine's start-up and shut-down.
    static inline zr_EntityManager* instance = nullptr;

private:
    // How often one address is queued, listed and queued to leave, so that
    // requests are checked without walking the lists.
    struct Entries {
        std::uint32_t pending = 0;   // queued additions still wanted
        std::uint32_t cancelled = 0; // queued additions to skip
        std::uint32_t listed = 0;    // occurrences in updateList
        std::uint32_t leaving = 0;   // queued removals
    };

    // Tells and deletes the queue's entry at index unless a deletion before it
    // took it (its entry is null then).
    void deleteQueued(std::size_t index);
    void insertPending();
    static void sortByPriority(std::vector<zr_Component*>& batch);
    void removePending();
    void forgetIfUnused(const zr_Component* component);

    // The bookkeeping's nodes come and go with every registration: a pool of
    // their own keeps them off the general heap.
    std::pmr::unsynchronized_pool_resource pool;
    zr_Entity* root;
    std::vector<zr_Component*> updateList;
    std::vector<zr_Entity*> deletionQueue; // null: deleted before its turn
    std::pmr::unordered_set<const zr_Entity*> queuedEntities{&pool};
    struct PendingAdd {
        zr_Component* component;
        Entries* counts;
    };
    std::vector<PendingAdd> pendingAdds;
    std::vector<zr_Component*> pendingRemoves;
    std::pmr::unordered_map<const zr_Component*, Entries> entries{&pool};
};
