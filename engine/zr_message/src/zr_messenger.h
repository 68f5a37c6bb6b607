#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory_resource>
#include <utility>
#include <vector>

class zr_Message;
class zr_MessageListener;

// Delivers messages synchronously to listeners registered on an object's id
// or globally, in registration order. Owns no listener. A list, once created,
// stays while its object lives: an emptied list still stops propagation.
// Handlers may register and unregister freely while a message is delivered:
// listeners added during a delivery are first called by the next one, and
// listeners removed before their turn are not called.
class zr_Messenger {
public:
    // One registration on an object's id, as a single value.
    struct EntityListener {
        std::uint32_t listenerId;
        std::int32_t messageId;
        zr_MessageListener* listener;
    };

    void addEntityListener(std::uint32_t listenerId, std::int32_t messageId, zr_MessageListener* listener);
    void addEntityListener(const EntityListener& registration);
    // Removes the first registration of the listener's id under the key.
    void removeEntityListener(std::uint32_t listenerId, std::int32_t messageId, zr_MessageListener* listener);
    void addListener(std::int32_t messageId, zr_MessageListener* listener);
    // Removes every global registration of the listener's id for the message id.
    void removeListener(std::int32_t messageId, zr_MessageListener* listener);

    // To the listeners of (id, message id); when that key has no list and the
    // message propagates, on to the object's child listeners, depth-first.
    void send(const zr_Message& message, std::uint32_t id);
    // To the global listeners of the message id; never propagates.
    void broadcast(const zr_Message& message);
    // Reserved: logs "Method not implemented." at level 2 and changes nothing.
    void unimplemented();

    // Called as an object that registered under its own id ends: when every
    // list under the id is empty and idle, the lists go. Nothing can tell an
    // empty list of an ended object from a missing one, so only memory changes.
    void dropEndedObject(std::uint32_t listenerId);

    // Whether a list exists for the key, and how many listeners it holds.
    bool hasEntityList(std::uint32_t listenerId, std::int32_t messageId) const;
    std::size_t entityListenerCount(std::uint32_t listenerId, std::int32_t messageId) const;
    std::size_t listenerCount(std::int32_t messageId) const;

    // The one messenger, null outside the engine's start-up and shut-down.
    static inline zr_Messenger* instance = nullptr;

private:
    // A registration list that tolerates changes while it is being delivered:
    // removed entries become holes until no delivery walks the list any more.
    struct ListenerList {
        using allocator_type = std::pmr::polymorphic_allocator<zr_MessageListener*>;
        explicit ListenerList(const allocator_type& allocator) : entries(allocator) {}
        ListenerList(ListenerList&& other, const allocator_type& allocator)
            : entries(std::move(other.entries), allocator), deliveries(other.deliveries), hasHoles(other.hasHoles) {}

        std::pmr::vector<zr_MessageListener*> entries; // null: removed during a delivery
        int deliveries = 0;
        bool hasHoles = false;

        void add(zr_MessageListener* listener) { entries.push_back(listener); }
        bool removeFirst(std::uint32_t id);
        std::size_t count() const;
        template <class Visit> void deliver(Visit visit);
    };

    // An object's lists by message id.
    using ObjectLists = std::pmr::map<std::int32_t, ListenerList>;

    // The list of the key, or null.
    ListenerList* findEntityList(std::uint32_t listenerId, std::int32_t messageId);
    const ListenerList* findEntityList(std::uint32_t listenerId, std::int32_t messageId) const;

    // The lists outlive most objects around them: a pool of their own keeps
    // them from breaking up the general heap. Objects are found by hash (every
    // step sends hundreds of messages); neither container moves its elements
    // while others are added.
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::unordered_map<std::uint32_t, ObjectLists> entityListeners{&pool};
    std::pmr::map<std::int32_t, ListenerList> globalListeners{&pool};
};

// Broadcasts the message through the one messenger.
void zr_broadcast(const zr_Message& message);
