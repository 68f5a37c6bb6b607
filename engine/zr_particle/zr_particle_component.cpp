/*
 * Ties one live effect to an entity through the entity's properties. init binds the property
 * records, registerComponent makes the effect from them and shares it with the particle manager,
 * and the particle module then asks for position and scale each step. Records are read afresh at
 * each use through valueOf, so a changed property shows at the next read. effectOver decides when
 * the component stops touching its effect and asks for its entity to be deleted.
 */
#include "zr_particle/zr_particle_component.h"

#include "zr_particle/zr_particle.h"

#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_manager.h"
#include "zr_message/src/zr_message.h"
#include "zr_message/src/zr_messages.h"

#include <zrfx/effect.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// A finite double argument, narrowed to single precision without overflowing it.
std::optional<float> finiteArgument(const zr_Message& message, const char* name) {
    const zr_MessageArgument* argument = message.findArgument(name);
    if (argument == nullptr || !argument->value.set || argument->value.type != ZR_TYPE_DOUBLE) {
        return std::nullopt;
    }
    const double value = argument->value.getValue<double>();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Converting a double beyond float's range is undefined, so the value is clamped first: 1e300
    // becomes the largest float, about 3.4e38.
    constexpr double most = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -most, most));
}

// The record's value when it holds one of the type, else the fallback.
template <class T>
T valueOf(const zr_PropertyValue* record, const T& fallback) {
    // The type must match exactly, as nothing is converted: a layer stored as a signed integer
    // counts as no value and gives the fallback. A null record, as before init, does the same.
    if (record == nullptr || !record->set || record->type != zr_PropertyType<T>::id) {
        return fallback;
    }
    return record->getValue<T>();
}

} // namespace

zr_ParticleComponent::~zr_ParticleComponent() = default;

std::string zr_ParticleComponent::getType() { return "zr_ParticleComponent"; }

void zr_ParticleComponent::init() {
    // The type of each fallback must be the one its reader passes to valueOf, otherwise the reader
    // would see its own fallback instead of the property.
    const auto bind = [this](const char* key, const auto& fallback) {
        entity->bindProperty(key, fallback);
        return &entity->getProperty(key);
    };
    name = bind("zr_particle.name", std::string());
    position = bind("position", zr_Vector3{});
    offset = bind("zr_particle.position", zr_Vector3{});
    scale = bind("scale", zr_Vector2{});
    effectScaleFactor = bind("zr_particle.scale", zr_Vector2{});
    layer = bind("zr_particle.layer", std::uint32_t{1});
    doNotTimeout = bind("zr_particle.do_not_timeout", true);
}

// A missing or mistyped record counts as lasting, so the entity is not deleted by mistake.
bool zr_ParticleComponent::lasting() const { return valueOf(doNotTimeout, true); }

void zr_ParticleComponent::onMessage(const zr_Message& message) { handleMessage(message); }

void zr_ParticleComponent::registerListeners() { entity->listen(ZR_MESSAGE_PARTICLE_AMOUNT, this); }

void zr_ParticleComponent::unregisterListeners() { entity->unlisten(ZR_MESSAGE_PARTICLE_AMOUNT, this); }

void zr_ParticleComponent::registerComponent() {
    // An effect missing from the library plays as nothing; the component still registers so
    // that one which may time out deletes its entity as if the effect were over.
    if (std::shared_ptr<zrfx::Effect> effect = zr_Particle::instance->createEffect(valueOf(name, std::string()))) {
        // Layers past the manager's are drawn on layer 0; keep the number in the int range.
        effect->setLayer(static_cast<int>(std::min<std::uint32_t>(valueOf(layer, std::uint32_t{1}), 4)));
        // Set before addEffect, so that the manager receives the effect with its lifetime already
        // decided.
        effect->setDoNotTimeout(lasting());
        liveEffect = effect;
        zr_Particle::instance->addEffect(liveEffect);
    }
    zr_Particle::instance->addComponent(this);
    zr_EntityManager::instance->addComponent(this);
}

void zr_ParticleComponent::unregisterComponent() {
    // Either module may already be gone when the component leaves, so each instance is tested on
    // its own.
    if (zr_EntityManager::instance != nullptr) {
        zr_EntityManager::instance->removeComponent(this);
    }
    if (zr_Particle::instance != nullptr) {
        zr_Particle::instance->removeComponent(this);
    }
    // A lasting effect does not time out, so merely dropping this reference would leave it playing
    // in the manager.
    if (liveEffect && lasting()) {
        liveEffect->destroy();
    }
    // One that may time out stays with the manager until it has finished.
    liveEffect.reset();
}

bool zr_ParticleComponent::effectOver() const {
    // With no effect, a component that may time out is over at once, so its first update asks for
    // the deletion. The null test must stay ahead of the calls on liveEffect.
    return !lasting() && (!liveEffect || liveEffect->isDying() || liveEffect->hasTimedOut());
}

void zr_ParticleComponent::update() {
    if (effectOver()) {
        sendToEntity(zr_Message(ZR_MESSAGE_DELETE_ENTITY, false));
    }
}

void zr_ParticleComponent::handleMessage(const zr_Message& message) {
    if (message.id != ZR_MESSAGE_PARTICLE_AMOUNT || !liveEffect || effectOver()) {
        return;
    }
    // Each argument stands alone: a message with only "alpha" leaves amount and angle as they
    // were.
    if (const auto amount = finiteArgument(message, "amount")) {
        liveEffect->overrideAmount(*amount);
    }
    if (const auto angle = finiteArgument(message, "angle")) {
        liveEffect->overrideEmissionAngle(*angle);
    }
    if (const auto alpha = finiteArgument(message, "alpha")) {
        liveEffect->overrideAlpha(*alpha);
    }
}

zr_Vector2 zr_ParticleComponent::effectPosition() const {
    const zr_Vector3 at = valueOf(position, zr_Vector3{});
    const zr_Vector3 by = valueOf(offset, zr_Vector3{});
    // The depth of both vectors is left out. A position of (100, 20) with an offset of (5, -3)
    // plays at (105, 17).
    return {at.x + by.x, at.y + by.y};
}

zr_Vector2 zr_ParticleComponent::effectScale() const {
    const zr_Vector2 a = valueOf(scale, zr_Vector2{});
    const zr_Vector2 b = valueOf(effectScaleFactor, zr_Vector2{});
    // The factors multiply per axis: (2, 2) and (0.5, 1) give (1, 2).
    return {a.x * b.x, a.y * b.y};
}
