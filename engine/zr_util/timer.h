#pragma once

// A countdown in seconds on the engine clock (zr_Game::getTime). It counts only
// when queried; time while stopped is not counted. A timer built with a
// duration starts with no time left until reset(true) or setDuration.
class Timer {
public:
    Timer() = default;
    explicit Timer(double duration);

    // Starts counting from now; a running timer keeps its stamp.
    void start();
    // Stops counting; the time since the last query is not counted.
    void stop();
    // true: remaining := duration and the stamp := now; false: remaining +=
    // duration (a periodic timer keeps its phase). The running state stays.
    void reset(bool restart);
    // duration := remaining := seconds.
    void setDuration(double seconds);
    void setRemaining(double seconds);
    bool isRunning() const { return running; }
    // Seconds left after advance; 0 once run out.
    double getRemaining();
    // advance, then whether no time is left.
    bool expired();
    // Brings remaining up to date; a run-out timer is left alone, stamp included.
    void advance();

    double remaining = 0.0; // seconds; negative by the overshoot once run out
    double lastStamp = 0.0; // engine-clock seconds of the last update
    double duration = 0.0;  // seconds
    bool running = false;
};
