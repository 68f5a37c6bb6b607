/*
 * Delays a property through a first-in, first-out queue that gains one value per update.
 */
#include "zr_components/zr_delay_component.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"

zr_DelayComponent::zr_DelayComponent(const std::string& source, const std::string& target, std::uint32_t steps)
    : source(source), target(target), steps(steps) {}

std::string zr_DelayComponent::getType() {
    return "zr_DelayComponent";
}

void zr_DelayComponent::update() {
    queue.push_back(entity->getProperty(zr_StringHash(source)));
    // With steps = 2, updates 1 and 2 only fill the queue; update 3 writes the value of update 1.
    // With steps = 0 the value passes through at once.
    if (queue.size() > steps) {
        entity->setProperty(zr_StringHash(target), queue.front());
        queue.pop_front();
    }
}

void zr_DelayComponent::registerComponent() {
    zr_EntityManager::instance->addComponent(this);
}

void zr_DelayComponent::unregisterComponent() {
    zr_EntityManager::instance->removeComponent(this);
}

void zr_DelayComponent::init() {}
