#pragma once

#include <chrono>
#include <functional>

// The engine's game object. So far only its clock: the engine's run loop and
// every Timer read time here.
class zr_Game {
public:
    using ClockSource = std::function<std::chrono::steady_clock::time_point()>;

    // Seconds since the clock's first reading, in whole milliseconds. Never goes
    // backwards.
    static double getTime();

    // Test hook: the source gives "now" in place of the steady clock (an empty
    // source restores it); the next reading takes a new origin.
    static void setClockSource(ClockSource source);
};
