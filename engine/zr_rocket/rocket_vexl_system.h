#pragma once

#include "zrui/Interfaces.h"

// The UI library's clock: the framework clock. Logging and path joining keep the
// library's own behaviour.
class RocketVEXLSystem : public zrui::SystemInterface {
public:
    // Seconds since the framework clock's first use (vexl::getTime).
    float GetElapsedTime() override;
};
