#include "zr_rocket/rocket_vexl_system.h"

#include "vexl/clock.h"

float RocketVEXLSystem::GetElapsedTime() { return static_cast<float>(vexl::getTime()); }
