#include "zr_entity/src/zr_entity_manager.h"

#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

bool higherFirst(const zr_Component* a, const zr_Component* b) { return a->priority > b->priority; }

} // namespace

zr_EntityManager::zr_EntityManager() : root(new zr_Entity("root")) {}

zr_EntityManager::~zr_EntityManager() {
    updateList.clear();
    // Queued entities outside the tree (a retired component's holder, say) would
    // outlive the root: they go first, told as their deletion phase would tell them.
    for (std::size_t i = 0; i < deletionQueue.size(); ++i) {
        const zr_Entity* top = deletionQueue[i];
        while (top && top->getParent()) {
            top = top->getParent();
        }
        if (top && top != root) {
            deleteQueued(i);
        }
    }
    root->sendMessage(zr_Message(ZR_MESSAGE_ENTITY_DELETED, true));
    delete root;
    deletionQueue.clear();
    queuedEntities.clear();
    pendingAdds.clear();
    pendingRemoves.clear();
    entries.clear();
}

void zr_EntityManager::addComponent(zr_Component* component) {
    Entries& counts = entries[component];
    ++counts.pending;
    // Nodes keep their address, and a pending addition keeps its node.
    pendingAdds.push_back({component, &counts});
}

void zr_EntityManager::removeComponent(zr_Component* component) {
    const auto found = entries.find(component);
    if (found == entries.end()) {
        return;
    }
    Entries& counts = found->second;
    // Cancelling a pending addition keeps a component that is deleted before
    // the next update out of the list; counting keeps a second unregistration
    // from taking out another component that reuses the address.
    if (counts.pending > 0) {
        --counts.pending;
        ++counts.cancelled;
    } else if (counts.listed > counts.leaving) {
        ++counts.leaving;
        pendingRemoves.push_back(component);
    }
}

void zr_EntityManager::deleteEntity(zr_Entity* entity) {
    if (queuedEntities.insert(entity).second) {
        deletionQueue.push_back(entity);
    }
}

void zr_EntityManager::forgetEntity(zr_Entity* entity) {
    if (queuedEntities.erase(entity) != 0) {
        std::replace(deletionQueue.begin(), deletionQueue.end(), entity, static_cast<zr_Entity*>(nullptr));
    }
}

void zr_EntityManager::update() {
    processPending();
    for (zr_Component* component : updateList) {
        if (!component->isPaused()) {
            component->update();
        }
    }
}

void zr_EntityManager::processPending() {
    insertPending();

    // Entities queued while this runs are deleted in the same pass; an entity
    // deleted with an ancestor leaves a null behind.
    for (std::size_t i = 0; i < deletionQueue.size(); ++i) {
        deleteQueued(i);
    }
    deletionQueue.clear();
    queuedEntities.clear();

    removePending();
}

void zr_EntityManager::deleteQueued(std::size_t index) {
    zr_Entity* entity = deletionQueue[index];
    if (!entity) {
        return;
    }
    ZR_LOG(7, "ZR_ENTITYMANAGER", "Deleting entity with id '%d' and type '%s'", entity->id, entity->getType().c_str());
    entity->sendMessage(zr_Message(ZR_MESSAGE_ENTITY_DELETED, true));
    if (deletionQueue[index] == entity) {
        // Its turn has come: its own destructor need not look for it in the queue.
        queuedEntities.erase(entity);
        deletionQueue[index] = nullptr;
        delete entity;
    }
}

void zr_EntityManager::insertPending() {
    // Each addition goes before the first listed component of lower priority:
    // the list stays a stable sort by descending priority, so the whole batch
    // is sorted once and merged in.
    std::vector<zr_Component*> added;
    added.reserve(pendingAdds.size());
    for (const auto& [component, countsOfAddress] : pendingAdds) {
        Entries& counts = *countsOfAddress;
        if (counts.cancelled > 0) {
            --counts.cancelled;
            forgetIfUnused(component);
            continue;
        }
        --counts.pending;
        ++counts.listed;
        added.push_back(component);
    }
    pendingAdds.clear();
    if (added.empty()) {
        return;
    }
    sortByPriority(added);
    std::vector<zr_Component*> merged;
    merged.reserve(updateList.size() + added.size());
    std::merge(updateList.begin(), updateList.end(), added.begin(), added.end(), std::back_inserter(merged),
               higherFirst);
    updateList = std::move(merged);
}

void zr_EntityManager::sortByPriority(std::vector<zr_Component*>& batch) {
    // Stable, highest priority first. A batch holds only a few distinct
    // priorities, so one counting pass over them beats a comparison sort.
    constexpr std::size_t maxLevels = 16;
    std::vector<std::int32_t> levels;
    std::vector<std::uint8_t> levelOf(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::int32_t priority = batch[i]->priority;
        auto found = std::find(levels.begin(), levels.end(), priority);
        if (found == levels.end()) {
            if (levels.size() == maxLevels) {
                std::stable_sort(batch.begin(), batch.end(), higherFirst);
                return;
            }
            found = levels.insert(levels.end(), priority);
        }
        levelOf[i] = static_cast<std::uint8_t>(found - levels.begin());
    }
    if (levels.size() < 2) {
        return;
    }
    // Each level's run starts after the runs of every higher level.
    std::vector<std::size_t> start(levels.size(), 0);
    for (const std::uint8_t level : levelOf) {
        for (std::size_t other = 0; other < levels.size(); ++other) {
            start[other] += levels[level] > levels[other] ? 1 : 0;
        }
    }
    std::vector<zr_Component*> sorted(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        sorted[start[levelOf[i]]++] = batch[i];
    }
    batch = std::move(sorted);
}

void zr_EntityManager::removePending() {
    if (pendingRemoves.empty()) {
        return;
    }
    // Each removal takes the first occurrence of its address. A removal is
    // queued only for an address listed more often than it is queued to leave,
    // so every one finds its occurrence, and one pass over the list does them all.
    // Bookkeeping that drops to nothing goes at once.
    std::erase_if(updateList, [this](const zr_Component* component) {
        const auto found = entries.find(component);
        if (found == entries.end() || found->second.leaving == 0) {
            return false;
        }
        Entries& counts = found->second;
        --counts.leaving;
        --counts.listed;
        if (counts.pending == 0 && counts.cancelled == 0 && counts.listed == 0 && counts.leaving == 0) {
            entries.erase(found);
        }
        return true;
    });
    pendingRemoves.clear();
}

void zr_EntityManager::forgetIfUnused(const zr_Component* component) {
    const auto found = entries.find(component);
    if (found != entries.end() && found->second.pending == 0 && found->second.cancelled == 0 &&
        found->second.listed == 0 && found->second.leaving == 0) {
        entries.erase(found);
    }
}

std::vector<zr_Entity*> zr_EntityManager::findEntitiesByType(const std::string& type) const {
    return findEntitiesByType(type, root);
}

std::vector<zr_Entity*> zr_EntityManager::findEntitiesByType(const std::string& type, zr_Entity* start) const {
    std::vector<zr_Entity*> found;
    const std::function<void(zr_Entity*)> visit = [&](zr_Entity* entity) {
        if (entity->getType() == type) {
            found.push_back(entity);
        }
        for (zr_Entity* child : entity->getChildren()) {
            visit(child);
        }
    };
    visit(start);
    return found;
}

zr_Entity* zr_EntityManager::findEntityByType(const std::string& type) const {
    const std::vector<zr_Entity*> found = findEntitiesByType(type);
    return found.empty() ? nullptr : found.front();
}

zr_Entity* zr_EntityManager::findEntityById(std::uint32_t id, zr_Entity* start) const {
    if (start->id == id) {
        return start;
    }
    for (zr_Entity* child : start->getChildren()) {
        if (zr_Entity* found = findEntityById(id, child)) {
            return found;
        }
    }
    return nullptr;
}

bool zr_EntityManager::isInTree(const zr_Entity* entity, const zr_Entity* other) const {
    const zr_Entity* top = other;
    while (top->getParent()) {
        top = top->getParent();
    }
    return findEntityById(entity->id, const_cast<zr_Entity*>(top)) != nullptr;
}

std::string zr_EntityManager::dumpTree() const {
    std::string text;
    const std::function<void(const zr_Entity*, int)> visit = [&](const zr_Entity* entity, int depth) {
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + entity->getType() + " (" +
                std::to_string(entity->id) + ")\n";
        for (const zr_Entity* child : entity->getChildren()) {
            visit(child, depth + 1);
        }
    };
    visit(root, 0);
    ZR_LOG(7, "ZR_ENTITYMANAGER", "%s", text.c_str());
    return text;
}
