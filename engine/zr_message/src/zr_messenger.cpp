#include "zr_message/src/zr_messenger.h"

#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_message_listener.h"
#include "zr_log/zr_log.h"

#include <algorithm>
#include <limits>

bool zr_Messenger::ListenerList::removeFirst(std::uint32_t id) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [id](const zr_MessageListener* l) { return l && l->id == id; });
    if (found == entries.end()) {
        return false;
    }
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
    const std::size_t size = entries.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (zr_MessageListener* listener = entries[i]) {
            visit(listener);
        }
    }
    if (--deliveries == 0 && hasHoles) {
        std::erase(entries, nullptr);
        hasHoles = false;
    }
}

void zr_Messenger::addEntityListener(std::uint32_t listenerId, std::int32_t messageId, zr_MessageListener* listener) {
    entityListeners[{listenerId, messageId}].add(listener);
}

void zr_Messenger::addEntityListener(const EntityListener& registration) {
    addEntityListener(registration.listenerId, registration.messageId, registration.listener);
}

void zr_Messenger::removeEntityListener(std::uint32_t listenerId, std::int32_t messageId,
                                        zr_MessageListener* listener) {
    const auto found = entityListeners.find({listenerId, messageId});
    if (found != entityListeners.end()) {
        found->second.removeFirst(listener->id);
    }
}

void zr_Messenger::addListener(std::int32_t messageId, zr_MessageListener* listener) {
    globalListeners[messageId].add(listener);
}

void zr_Messenger::removeListener(std::int32_t messageId, zr_MessageListener* listener) {
    const auto found = globalListeners.find(messageId);
    if (found != globalListeners.end()) {
        while (found->second.removeFirst(listener->id)) {
        }
    }
}

void zr_Messenger::send(const zr_Message& message, std::uint32_t id) {
    // std::map nodes keep their addresses while other keys are added.
    const auto found = entityListeners.find({id, message.id});
    if (found != entityListeners.end()) {
        found->second.deliver([&message](zr_MessageListener* listener) { listener->onMessage(message); });
        return;
    }
    if (!message.propagate) {
        return;
    }
    // A missing list delivers to nobody, as an empty one does.
    const auto carriers = entityListeners.find({id, 0});
    if (carriers == entityListeners.end()) {
        return;
    }
    carriers->second.deliver([this, &message](zr_MessageListener* listener) {
        for (zr_MessageListener* child : listener->getChildListeners()) {
            send(message, child->id);
        }
    });
}

void zr_Messenger::broadcast(const zr_Message& message) {
    globalListeners[message.id].deliver([&message](zr_MessageListener* listener) { listener->onMessage(message); });
}

void zr_Messenger::dropEndedObject(std::uint32_t listenerId) {
    const auto first = entityListeners.lower_bound({listenerId, std::numeric_limits<std::int32_t>::min()});
    const auto last = entityListeners.upper_bound({listenerId, std::numeric_limits<std::int32_t>::max()});
    // A list that still holds a registration (someone else listening under the
    // id) or is being delivered keeps every list of the id as it is.
    for (auto it = first; it != last; ++it) {
        if (!it->second.entries.empty() || it->second.deliveries > 0) {
            return;
        }
    }
    entityListeners.erase(first, last);
}

void zr_Messenger::unimplemented() {
    ZR_LOG(2, "ZR_MESSENGER", "Method not implemented.");
}

void zr_broadcast(const zr_Message& message) {
    zr_Messenger::instance->broadcast(message);
}

bool zr_Messenger::hasEntityList(std::uint32_t listenerId, std::int32_t messageId) const {
    return entityListeners.count({listenerId, messageId}) != 0;
}

std::size_t zr_Messenger::entityListenerCount(std::uint32_t listenerId, std::int32_t messageId) const {
    const auto found = entityListeners.find({listenerId, messageId});
    return found == entityListeners.end() ? 0 : found->second.count();
}

std::size_t zr_Messenger::listenerCount(std::int32_t messageId) const {
    const auto found = globalListeners.find(messageId);
    return found == globalListeners.end() ? 0 : found->second.count();
}
