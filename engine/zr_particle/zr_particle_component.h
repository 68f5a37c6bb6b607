#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"
#include "zr_property/zr_vector.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zrfx {
class Effect;
}

// Plays one effect of the particle library at its entity's position: the effect is made
// when the entity joins the scene tree, moved and scaled by the particle module every step,
// and takes ZR_MESSAGE_PARTICLE_AMOUNT ("amount", "angle" in degrees, "alpha") as overrides.
// With "zr_particle.do_not_timeout" false the component deletes its entity once the effect
// is over; otherwise the effect lasts until the entity leaves the tree.
class zr_ParticleComponent : public zr_Component {
public:
    ~zr_ParticleComponent() override;

    void onMessage(const zr_Message& message) override;
    std::string getType() override;
    // Sends ZR_MESSAGE_DELETE_ENTITY once an effect that may time out is over.
    void update() override;
    void registerListeners() override;
    void unregisterListeners() override;
    // Creates the effect named by "zr_particle.name" and registers with the particle module
    // and the entity manager; an unknown name throws std::runtime_error.
    void registerComponent() override;
    // Unregisters; a lasting effect is destroyed at once, one that may time out finishes.
    void unregisterComponent() override;
    void init() override;

    // Carries out ZR_MESSAGE_PARTICLE_AMOUNT; arguments that are not finite are ignored.
    void handleMessage(const zr_Message& message);

    // The live effect (shared with the particle manager), null before the attach and when
    // the library has no effect of the name.
    const std::shared_ptr<zrfx::Effect>& effect() const { return liveEffect; }
    // The effect may time out and is over; neither the component nor the module uses it then.
    bool effectOver() const;
    // Where the effect plays and its scale, from the entity's properties.
    zr_Vector2 effectPosition() const;
    zr_Vector2 effectScale() const;

private:
    // "zr_particle.do_not_timeout".
    bool lasting() const;

    // The entity's property records (their addresses last as long as the entity; a whole
    // value assigned to one replaces its storage, so values are read through the record).
    zr_PropertyValue* name = nullptr;
    zr_PropertyValue* position = nullptr;
    zr_PropertyValue* offset = nullptr;
    zr_PropertyValue* scale = nullptr;
    zr_PropertyValue* effectScaleFactor = nullptr;
    zr_PropertyValue* layer = nullptr;
    zr_PropertyValue* doNotTimeout = nullptr;

    std::shared_ptr<zrfx::Effect> liveEffect;
};
