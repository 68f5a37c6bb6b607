#pragma once

#include "zr_entity/src/zr_component.h"
#include "zr_property/zr_property_value.h"

#include <cstdint>
#include <string>

// Moves a touch point to touch 0 of the input module every step: "position"
// x and y (z kept) at the touch's scene point relative to the camera, "button"
// the touch's identifier, "state" its state bits, and "collision_disabled"
// while the touch is not active.
class zr_TouchPointUpdateComponent : public zr_Component {
public:
    std::string getType() override;
    void update() override;
    // Binds "position" (0, 0, 0), "collision_disabled" (false), "button" and "state" (0).
    void init() override;
    void registerComponent() override;
    void unregisterComponent() override;

private:
    // The bound records, read at every step.
    zr_PropertyValue* position = nullptr;
    zr_PropertyValue* collisionDisabled = nullptr;
    zr_PropertyValue* button = nullptr;
    zr_PropertyValue* state = nullptr;
};
