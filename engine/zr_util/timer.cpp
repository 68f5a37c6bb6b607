/*
 * Counts down lazily: start and reset(true) stamp the clock, and each query calls advance, which
 * subtracts the time since that stamp.
 */
#include "zr_util/timer.h"

#include "zr_engine/src/zr_game.h"

Timer::Timer(double duration) : duration(duration) {}

void Timer::start() {
    if (!running) {
        running = true;
        lastStamp = zr_Game::getTime();
    }
}

void Timer::stop() {
    running = false;
}

void Timer::reset(bool restart) {
    if (restart) {
        remaining = duration;
        lastStamp = zr_Game::getTime();
    } else {
        // With a duration of 1, a remaining of -0.2 becomes 0.8, so lateness shortens the next
        // period.
        remaining += duration;
    }
}

void Timer::setDuration(double seconds) {
    duration = seconds;
    remaining = seconds;
}

void Timer::setRemaining(double seconds) {
    remaining = seconds;
}

double Timer::getRemaining() {
    advance();
    return remaining > 0.0 ? remaining : 0.0;
}

bool Timer::expired() {
    advance();
    return remaining <= 0.0;
}

void Timer::advance() {
    // The stamp stays too, so after reset(false) a running timer is also charged the time since it
    // ran out.
    if (remaining <= 0.0) {
        return;
    }
    if (running) {
        remaining -= zr_Game::getTime() - lastStamp;
    }
    lastStamp = zr_Game::getTime();
}
