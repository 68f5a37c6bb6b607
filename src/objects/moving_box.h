#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "objects/box.h"
#include "zr_property/zr_vector.h"

// A moving platform: ground on a kinematic body that travels along its
// waypoints at 50 units per second times its speed, carrying what stands on it.
// A switch sets the speed (0 stops it). A one-way platform stops for good at
// its last waypoint; a one-time platform stops at every waypoint it reaches
// and waits for the next trigger.
class MovingBox : public Box {
public:
    // The platform's start (x, y) is its first waypoint; sizes grow to a
    // multiple of 32 as ground does.
    MovingBox(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, double speed, bool oneTime,
              bool oneWay);
    void init(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, double speed, bool oneTime,
              bool oneWay);
    // Aims at the current waypoint, moves on to the next one on arrival, takes
    // its position from the polygon and hands the polygon its velocity.
    void step() override;
    void draw() override;
    // The speed := value: 0 stops, a negative value drives away from the waypoint.
    void trigger(std::int32_t value) override;
    void onCollision(Quenvik* creature) override;
    // velocity := unit vector to the current waypoint times the speed; (0, 0) on it.
    void updateVelocity();

    // A waypoint in level coordinates, appended by the loader.
    void addWaypoint(float x, float y);

    // The path; the first point is the start.
    std::vector<zr_Vector2> waypoints;
    std::size_t currentWaypoint = 0;
    double speed = 1.0;
    bool oneTime = false;
    bool oneWay = false;
    zr_Vector2 velocity{0.0f, 0.0f};

    // The waypoint at which this platform last stopped for its one-time rule;
    // arriving there again does not stop it.
    std::optional<std::size_t> lastStopWaypoint;
};
