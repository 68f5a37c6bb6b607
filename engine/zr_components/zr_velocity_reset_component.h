#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

// On ZR_MESSAGE_RESET_VELOCITY sets the physics body in "b2body" to
// "reset_velocity" (default (1, 1)), or, without a body, writes it into "velocity".
class zr_VelocityResetComponent : public zr_Component {
public:
    std::string getType() override;
    void update() override;
    void registerListeners() override;
    void unregisterListeners() override;
    void registerComponent() override;
    void unregisterComponent() override;
    void init() override;
    void onMessage(const zr_Message& message) override;

private:
    // Read through the records at every use.
    zr_PropertyValue* velocity = nullptr;
    zr_PropertyValue* resetVelocity = nullptr;
    zr_PropertyValue* body = nullptr; // a b2Body, owned by the entity's collision component
};
