#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

// On ZR_MESSAGE_RESET_POSITION copies "reset_position" (default (100, 100, 50))
// into "position", in place.
class zr_PositionResetComponent : public zr_Component {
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
    zr_PropertyValue* position = nullptr;
    zr_PropertyValue* resetPosition = nullptr;
};
