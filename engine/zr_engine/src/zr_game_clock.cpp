/*
 * Turns a monotonic time source into whole-millisecond seconds since the first reading. The source
 * and the origin sit in one function-local object shared by the three functions below: getTime
 * sets the origin when there is none, setClockSource clears it, and zr_discountEngineClock moves
 * it forward.
 */
#include "zr_engine/src/zr_game_clock.h"

#include "zr_engine/src/zr_game.h"

#include <cstdint>
#include <optional>

namespace {

struct EngineClock {
    zr_Game::ClockSource source;
    std::optional<std::chrono::steady_clock::time_point> origin;

    std::chrono::steady_clock::time_point now() const {
        return source ? source() : std::chrono::steady_clock::now();
    }
};

EngineClock& engineClock() {
    static EngineClock clock;
    return clock;
}

} // namespace

double zr_Game::getTime() {
    EngineClock& clock = engineClock();
    const auto now = clock.now();
    if (!clock.origin) {
        clock.origin = now;
    }
    const std::int64_t nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now - *clock.origin).count();
    // The cast cuts toward zero: 16,999,999 ns after the origin become 16 ms and return 0.016.
    const auto milliseconds = static_cast<std::int64_t>(static_cast<double>(nanoseconds) / 1e9 * 1000.0);
    return static_cast<double>(milliseconds) / 1000.0;
}

void zr_Game::setClockSource(ClockSource source) {
    EngineClock& clock = engineClock();
    clock.source = std::move(source);
    clock.origin.reset();
}

void zr_discountEngineClock(std::chrono::steady_clock::duration held) {
    EngineClock& clock = engineClock();
    // Without an origin there is nothing to move: the next reading starts at zero anyway.
    if (clock.origin) {
        *clock.origin += held;
    }
}
