/*
 * Turns one accepted trigger into a queue of timed deliveries, one per target. toggle and
 * onCollision both go through trigger, which only queues; step then works on the front action,
 * moving the camera, calling the target's trigger and dropping the action at its end. The blocked
 * flag ties animation and queue together: a started animation sets it through onMessage, and a
 * delivery clears it. Targets are raw pointers, so forget must run before one is deleted.
 */
#include "objects/switch.h"

#include <algorithm>
#include <vector>

#include "camera/entity_constraint.h"
#include "collision/collision_box.h"
#include "game/game.h"
#include "game/soundmanager.h"
#include "map/map.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

namespace {

// "switch.ogg".
constexpr std::int32_t switchSound = 45;

} // namespace

Switch::Switch(std::int32_t px, std::int32_t py, std::int32_t initialState, std::int32_t on, std::int32_t off,
               const std::string& switchKind, const std::string& skin)
    : SpineEntity(switchKind, skin, 1, 0, 0, 32, 32, 1.0, 50.0) {
    solid = false;
    setSize(182, 113);
    if (switchKind == "schalter") {
        setSize(169, 69);
    }
    setBody(std::make_unique<CollisionBox>(px, py, 32, 32, Vector2d(68, 37)));
    setPosition(px, py);
    state = initialState;
    oneTime = false;
    onValue = on;
    uses = 0;
    offValue = off;
    kind = switchKind;
    // The entity reports an animation start back to onMessage, which is how a flip blocks the next
    // one.
    if (engineEntity) {
        engineEntity->listen(ZR_MESSAGE_ANIMATION_START, this);
    }
    blocked = false;
}

Switch::~Switch() {
    // The skeleton entity outlives this object until the tree's next pass.
    if (engineEntity) {
        // Without this the entity could send a message to a destroyed switch.
        engineEntity->unlisten(ZR_MESSAGE_ANIMATION_START, this);
    }
}

Map* Switch::currentLevel() const {
    if (level) {
        return level;
    }
    return Game::exists() ? Game::instance().currentMap() : nullptr;
}

bool Switch::usedUp() const {
    return oneTime && uses >= 1;
}

// Counts the use before queueing, so a one-time switch refuses a second call even while its first
// actions still wait. The target list is read now; a target added later gets nothing from this
// call.
void Switch::trigger(std::int32_t value) {
    if (usedUp()) {
        return;
    }
    ++uses;
    for (Entity* target : targets) {
        actions.push_back(std::make_unique<SwitchAction>(value, target));
    }
}

void Switch::toggle() {
    if (blocked || usedUp()) {
        return;
    }
    if (Game::exists() && Game::instance().soundmanager) {
        Game::instance().soundmanager->playSound(switchSound, 1);
    }
    if (state == 0) {
        trigger(onValue);
        state = 1;
        playAnimation("trigger_on", false, {{"speed", zr_PropertyValue(1.0)}});
    } else {
        trigger(offValue);
        state = 0;
        playAnimation("trigger_off", false, {{"speed", zr_PropertyValue(1.0)}});
    }
}

// Unlike toggle, this ignores blocked and leaves state alone, and it sends onValue only.
void Switch::onCollision(Quenvik* /*creature*/) {
    if (kind != "schalter" || usedUp()) {
        return;
    }
    if (Game::exists() && Game::instance().soundmanager) {
        Game::instance().soundmanager->playSound(switchSound, 1);
    }
    trigger(onValue);
    playAnimation("trigger_on", false, {{"speed", zr_PropertyValue(2.0)}});
}

void Switch::onMessage(const zr_Message& message) {
    if (message.id == ZR_MESSAGE_ANIMATION_START) {
        blocked = true;
        return;
    }
    SpineEntity::onMessage(message);
}

void Switch::forget(const Entity* object) {
    std::erase(targets, object);
    // Actions stay queued with a null target, so the front one still reaches its end and releases
    // its camera constraint.
    for (const auto& action : actions) {
        if (action->target == object) {
            action->target = nullptr;
        }
    }
}

void Switch::step() {
    // One target that is being removed leaves per step, and nothing else happens in it.
    const auto leaving = std::find_if(targets.begin(), targets.end(), [](const Entity* t) { return t->removeFlag; });
    if (leaving != targets.end()) {
        targets.erase(leaving);
        return;
    }
    if (actions.empty()) {
        return;
    }
    SwitchAction& action = *actions.front();
    action.deliverTimer.start();
    action.endTimer.start();

    Map* map = currentLevel();
    if (!action.constraint && map) {
        // The camera frames the leaders and this target alone: every other
        // constraint rests, but a leader's own stays on, or the view would leave
        // the herd for the whole action.
        action.constraint = new EntityConstraint(action.target);
        map->constraints.push_back(action.constraint);
        std::vector<const CameraConstraint*> leaderConstraints;
        for (const Quenvik* leader : map->leaders()) {
            leaderConstraints.push_back(leader->leaderConstraint);
        }
        // The new constraint is in the list already and is switched off here with the others, so
        // it has to be turned on again after the loop.
        for (CameraConstraint* constraint : map->constraints) {
            constraint->active = std::find(leaderConstraints.begin(), leaderConstraints.end(), constraint) !=
                                 leaderConstraints.end();
        }
        action.constraint->active = true;
    }

    if (!action.delivered && action.deliverTimer.expired()) {
        // Set before the target check, so an action whose target is gone delivers nothing and then
        // only waits for its end timer.
        action.delivered = true;
        Entity* target = action.target;
        if (target == nullptr || target->removeFlag) {
            return;
        }
        target->trigger(action.value);
        // A trigger may flag its own target for removal, as a Spike does. The object still exists
        // here, so its position can be used for the effect, and the zero duration spares the
        // camera the rest of the wait.
        if (target->removeFlag) {
            std::erase(targets, target);
            action.endTimer.setDuration(0.0);
        }
        showParticle(*target);
        blocked = false;
    }

    if (action.endTimer.expired()) {
        finishFrontAction();
    }
}

void Switch::finishFrontAction() {
    SwitchAction& action = *actions.front();
    if (Map* map = currentLevel(); map && action.constraint) {
        for (CameraConstraint* constraint : map->constraints) {
            constraint->active = true;
        }
        action.constraint->active = false;
        map->deleteConstraint(action.constraint);
    }
    // Popped last, because action refers to the queue's front element.
    actions.pop_front();
}

void Switch::showParticle(const Entity& target) {
    if (!zr_EntityFactory::instance || !zr_EntityManager::instance) {
        return;
    }
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{target.x, target.y, 50.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("die"));
    properties["zr_particle.layer"] = zr_PropertyValue(std::uint32_t{2});
    zr_Entity* effect = zr_EntityFactory::instance->create("zr_particle", properties);
    zr_EntityManager::instance->getRoot()->addChild(effect);
}

void Switch::draw() {}
