/*
 * Runs a flame on a repeating step counter. The step method derives burning and warning from the
 * counter and, while the trap is active, sends changes to the animation, sound and sparks. The
 * flags also decide who gets hurt: collidesWith lets a creature touch only a lit, active flame,
 * and onCollision then kills it. The sparks are a separate entity addressed by id, with 0 meaning
 * there are none.
 */
#include "objects/firetrap.h"

#include <iostream>

#include "game/soundmanager.h"
#include "quenvik/quenvik.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"
#include "zr_message/src/zr_messenger.h"

namespace {

constexpr std::int32_t warningSteps = 50;
constexpr std::int32_t flameSound = 40;

} // namespace

Firetrap::Firetrap(std::int32_t px, std::int32_t py) : SpineEntity("firetrap", "", 1, 0, 0, 32, 64, 1.0, 50.0) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    setSize(20, 160);
    setPosition(px, py + 69);
    playAnimation("burn", true);

    // Without the engine the trap still cycles and kills; sparksId stays 0, so the later spark
    // calls do nothing.
    if (!zr_EntityFactory::instance || !zr_EntityManager::instance) {
        return;
    }
    zr_PropertyMap properties;
    // With the flame 20 wide and reaching from py + 69 to py + 229, this point is on its middle
    // line, 15 above the lower edge.
    properties["position"] =
        zr_PropertyValue(zr_Vector3{static_cast<float>(px + 10), static_cast<float>(py + 214), 50.0f});
    properties["zr_particle.name"] = zr_PropertyValue(std::string("sparks"));
    properties["zr_particle.layer"] = zr_PropertyValue(std::uint32_t{1});
    zr_Entity* sparks = zr_EntityFactory::instance->create("zr_particle", properties);
    sparksId = sparks->id;
    zr_EntityManager::instance->getRoot()->addChild(sparks);
}

Firetrap::~Firetrap() {
    if (sparksId != 0) {
        deleteEngineEntity(sparksId);
    }
}

void Firetrap::step() {
    // Wide enough for any two 32-bit phases, and for the warning's start before the flame.
    const std::int64_t cycle = std::int64_t{on} + off;
    if (cycle <= 0) {
        // No cycle to count in: the trap never burns, and shows it.
        if (!reportedCycle) {
            reportedCycle = true;
            // Subtracting 69 undoes the constructor's shift, so the report names the place the
            // trap was given.
            std::cerr << "Firetrap at (" << x << ", " << y - 69 << "): on " << on << " + off " << off
                      << " is no cycle; the trap stays off\n";
            playAnimation("off", true);
            setSparks(0.0);
        }
        return;
    }
    stepCount = static_cast<std::int32_t>((std::int64_t{stepCount} + 1) % cycle);
    const std::int64_t r = stepCount;
    const bool wasBurning = burning;
    const bool wasWarning = warning;
    // With on = 80 and off = 150 the counter runs from 0 to 229: warning holds from 101, burning
    // from 151, and both end when it wraps to 0.
    burning = r > off;
    warning = r >= std::int64_t{off} - (warningSteps - 1);
    // The flags are already updated here, so a trap switched on again is at the right point of its
    // cycle.
    if (!active) {
        return;
    }
    // Must stay ahead of the burning test: at the wrap both flags drop in one step, so 1.0 is sent
    // first and the 0.0 below has the last word.
    if (warning != wasWarning) {
        setSparks(1.0);
    }
    if (burning != wasBurning) {
        if (burning) {
            playAnimation("burn", true);
            if (sounds) {
                sounds->playSound(flameSound, 1);
            }
        } else {
            playAnimation("off", true);
            setSparks(0.0);
        }
    }
}

void Firetrap::draw() {}

void Firetrap::trigger(std::int32_t /*value*/) {
    active = !active;
    // Shows the switch at once instead of at the next change of the cycle; whether the trap can be
    // touched still depends on burning.
    playAnimation(active && std::int64_t{on} + off > 0 ? "burn" : "off", true);
}

bool Firetrap::collidesWith(const Collidable& other) const {
    if (!active || !burning) {
        return false;
    }
    const auto* creature = dynamic_cast<const Quenvik*>(&other);
    if (creature && creature->typeName() == "evil") {
        return false;
    }
    return Collidable::collidesWith(other);
}

void Firetrap::onCollision(Quenvik* creature) {
    // Does not test burning itself; that condition is applied in collidesWith.
    if (active && creature && creature->typeName() != "evil") {
        creature->die();
    }
}

void Firetrap::setSparks(double amount) {
    if (sparksId == 0 || !zr_Messenger::instance) {
        return;
    }
    zr_Message message(ZR_MESSAGE_PARTICLE_AMOUNT, false);
    message.addArgument("amount", zr_PropertyValue(amount));
    zr_Messenger::instance->send(message, sparksId);
}
