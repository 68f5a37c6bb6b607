#include "zr_entity/src/zr_entity_manager.h"

#include "zr_entity/src/zr_component.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <algorithm>
#include <functional>

zr_EntityManager::zr_EntityManager() : root(new zr_Entity("root")) {}

zr_EntityManager::~zr_EntityManager() {
    updateList.clear();
    root->sendMessage(zr_Message(ZR_MESSAGE_ENTITY_DELETED, true));
    delete root;
    deletionQueue.clear();
    pendingAdds.clear();
    pendingRemoves.clear();
}

void zr_EntityManager::addComponent(zr_Component* component) {
    pendingAdds.push_back(component);
}

void zr_EntityManager::removeComponent(zr_Component* component) {
    // Cancelling a pending addition keeps a component that is deleted before
    // the next update out of the list; counting keeps a second unregistration
    // from taking out another component that reuses the address.
    const auto pending = std::find(pendingAdds.begin(), pendingAdds.end(), component);
    if (pending != pendingAdds.end()) {
        pendingAdds.erase(pending);
        return;
    }
    const auto listed = std::count(updateList.begin(), updateList.end(), component);
    const auto queued = std::count(pendingRemoves.begin(), pendingRemoves.end(), component);
    if (listed > queued) {
        pendingRemoves.push_back(component);
    }
}

void zr_EntityManager::deleteEntity(zr_Entity* entity) {
    if (std::find(deletionQueue.begin(), deletionQueue.end(), entity) == deletionQueue.end()) {
        deletionQueue.push_back(entity);
    }
}

void zr_EntityManager::forgetEntity(zr_Entity* entity) {
    std::replace(deletionQueue.begin(), deletionQueue.end(), entity, static_cast<zr_Entity*>(nullptr));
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
    for (zr_Component* component : pendingAdds) {
        const auto before = std::find_if(updateList.begin(), updateList.end(), [component](const zr_Component* listed) {
            return listed->priority < component->priority;
        });
        updateList.insert(before, component);
    }
    pendingAdds.clear();

    // Entities queued while this runs are deleted in the same pass; an entity
    // deleted with an ancestor leaves a null behind.
    for (std::size_t i = 0; i < deletionQueue.size(); ++i) {
        zr_Entity* entity = deletionQueue[i];
        if (!entity) {
            continue;
        }
        ZR_LOG(7, "ZR_ENTITYMANAGER", "Deleting entity with id '%d' and type '%s'", entity->id,
               entity->getType().c_str());
        entity->sendMessage(zr_Message(ZR_MESSAGE_ENTITY_DELETED, true));
        if (deletionQueue[i] == entity) {
            delete entity;
        }
    }
    deletionQueue.clear();

    for (zr_Component* component : pendingRemoves) {
        const auto found = std::find(updateList.begin(), updateList.end(), component);
        if (found != updateList.end()) {
            updateList.erase(found);
        }
    }
    pendingRemoves.clear();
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
