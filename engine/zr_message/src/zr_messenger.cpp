/*
 * Keeps two sets of registration lists, one by object id and message id, the other by message id
 * alone, and walks them when a message goes out. send and broadcast both run a list through
 * ListenerList::deliver, which counts the walks in progress; removeFirst reads that count to
 * choose between erasing an entry and leaving a null hole. Whether a list exists matters as much
 * as what it holds, so send looks it up with findEntityList, which creates nothing.
 */
#include "zr_message/src/zr_messenger.h"

#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_log/zr_log.h"

#include <algorithm>

bool zr_Messenger::ListenerList::removeFirst(std::uint32_t id) {
    // Entries match by id, not by address, and holes are skipped.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const zr_MessageListener* l) { return l && l->id == id; });
    if (found == entries.end()) {
        return false;
    }
    // Erasing during a walk would shift the later entries down by one, and the walk's index would
    // pass over a listener.
    if (deliveries > 0) {
        *found = nullptr;
        hasHoles = true;
    } else {
        entries.erase(found);
    }
    return true;
}

std::size_t zr_Messenger::ListenerList::count() const {
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
                                                  [](const zr_MessageListener* l) { return l != nullptr; }));
}

template <class Visit>
void zr_Messenger::ListenerList::deliver(Visit visit) {
    // Walk by index over the entries present at the start; the vector may grow
    // (and move) while handlers run.
    ++deliveries;
    // With entries A, B, C, a handler of A that removes B and adds D leaves A, null, C, D; the
    // size stays 3, so C is called and D is not, and the list ends as A, C, D.
    const std::size_t size = entries.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (zr_MessageListener* listener = entries[i]) {
            visit(listener);
        }
    }
    // A handler may send the same message again and walk this list a second time. The inner walk
    // then ends with deliveries at 1 and leaves the holes, since the outer one still counts on its
    // indexes.
    if (--deliveries == 0 && hasHoles) {
        std::erase(entries, nullptr);
        hasHoles = false;
    }
}

zr_Messenger::ListenerList* zr_Messenger::findEntityList(std::uint32_t listenerId, std::int32_t messageId) {
    const auto object = entityListeners.find(listenerId);
    if (object == entityListeners.end()) {
        return nullptr;
    }
    const auto found = object->second.find(messageId);
    return found == object->second.end() ? nullptr : &found->second;
}

const zr_Messenger::ListenerList* zr_Messenger::findEntityList(std::uint32_t listenerId,
                                                               std::int32_t messageId) const {
    return const_cast<zr_Messenger*>(this)->findEntityList(listenerId, messageId);
}

void zr_Messenger::addEntityListener(std::uint32_t listenerId, std::int32_t messageId, zr_MessageListener* listener) {
    // Both levels are created on first use, and the pool's allocator is passed down to the new map
    // and list.
    entityListeners[listenerId][messageId].add(listener);
}

void zr_Messenger::addEntityListener(const EntityListener& registration) {
    addEntityListener(registration.listenerId, registration.messageId, registration.listener);
}

void zr_Messenger::removeEntityListener(std::uint32_t listenerId, std::int32_t messageId,
                                        zr_MessageListener* listener) {
    if (ListenerList* list = findEntityList(listenerId, messageId)) {
        list->removeFirst(listener->id);
    }
}

void zr_Messenger::addListener(std::int32_t messageId, zr_MessageListener* listener) {
    globalListeners[messageId].add(listener);
}

void zr_Messenger::removeListener(std::int32_t messageId, zr_MessageListener* listener) {
    const auto found = globalListeners.find(messageId);
    if (found != globalListeners.end()) {
        // Each round erases an entry or turns it into a null that no longer matches, so the loop
        // ends in both cases.
        while (found->second.removeFirst(listener->id)) {
        }
    }
}

void zr_Messenger::send(const zr_Message& message, std::uint32_t id) {
    // The lists keep their addresses while other keys are added.
    if (ListenerList* list = findEntityList(id, message.id)) {
        list->deliver([&message](zr_MessageListener* listener) { listener->onMessage(message); });
        return;
    }
    if (!message.propagate) {
        return;
    }
    // A missing list delivers to nobody, as an empty one does.
    ListenerList* carriers = findEntityList(id, 0);
    if (carriers == nullptr) {
        return;
    }
    carriers->deliver([this, &message](zr_MessageListener* listener) {
        // Each child goes through the full send again: a child with a list for the message stops
        // the descent there, and one without passes it on to its own children.
        for (zr_MessageListener* child : listener->getChildListeners()) {
            send(message, child->id);
        }
    });
}

void zr_Messenger::broadcast(const zr_Message& message) {
    // An id without listeners gets an empty list here, which is harmless because global lists do
    // not steer propagation.
    globalListeners[message.id].deliver([&message](zr_MessageListener* listener) { listener->onMessage(message); });
}

void zr_Messenger::dropEndedObject(std::uint32_t listenerId) {
    const auto object = entityListeners.find(listenerId);
    if (object == entityListeners.end()) {
        return;
    }
    // A list that still holds a registration (someone else listening under the
    // id) or is being delivered keeps every list of the id as it is.
    for (const auto& [messageId, list] : object->second) {
        if (!list.entries.empty() || list.deliveries > 0) {
            return;
        }
    }
    entityListeners.erase(object);
}

void zr_Messenger::unimplemented() {
    ZR_LOG(2, "ZR_MESSENGER", "Method not implemented.");
}

void zr_broadcast(const zr_Message& message) {
    zr_Messenger::instance->broadcast(message);
}

bool zr_Messenger::hasEntityList(std::uint32_t listenerId, std::int32_t messageId) const {
    return findEntityList(listenerId, messageId) != nullptr;
}

std::size_t zr_Messenger::entityListenerCount(std::uint32_t listenerId, std::int32_t messageId) const {
    const ListenerList* list = findEntityList(listenerId, messageId);
    return list == nullptr ? 0 : list->count();
}

std::size_t zr_Messenger::listenerCount(std::int32_t messageId) const {
    const auto found = globalListeners.find(messageId);
    return found == globalListeners.end() ? 0 : found->second.count();
}
