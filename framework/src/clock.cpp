/*
 * Measures seconds from the first getTime call on a steady clock, blocks the thread on request,
 * and turns the gap between getFPS calls into a rate.
 */
#include "vexl/clock.h"

#include <chrono>
#include <thread>

namespace vexl {

double getTime() {
    static const auto origin = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e9;
}

void sleep(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Meant for one call per frame: calls 0.02 s apart give 50, and a second caller would shorten the
// gap for both.
double getFPS() {
    static double previous = 0.0;
    const double now = getTime();
    const double fps = 1.0 / (now - previous);
    previous = getTime();
    return fps;
}

} // namespace vexl
