#pragma once

#include "zr_entity/src/zr_component.h"

#include <string>

// Pans the engine camera by 10 units a step with the direction pad of player 0
// and zooms it by 0.05 a step with the upper shoulder keys.
class zr_MoveCameraComponent : public zr_Component {
public:
    std::string getType() override;
    void update() override;
    // Stops the camera following before it joins the update list.
    void registerComponent() override;
    void unregisterComponent() override;
    void init() override;
};
