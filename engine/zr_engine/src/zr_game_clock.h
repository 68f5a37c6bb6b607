#pragma once

#include <chrono>

// Test hook: takes time during which the process was held stopped off the
// engine clock (zr_Game::getTime), so that neither the fixed steps nor the
// timers count it. The time must have passed since the last reading, so the
// clock never goes backwards.
void zr_discountEngineClock(std::chrono::steady_clock::duration held);
