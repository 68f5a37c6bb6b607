/*
 * Drives a ground platform from waypoint to waypoint by steering a physics polygon. Each step aims
 * at the current waypoint, tests for arrival, then copies the polygon's position back and writes
 * the new velocity to it. The polygon is therefore the authority on where the platform is, while
 * speed and currentWaypoint decide where it goes.
 */
#include "objects/moving_box.h"

#include <cmath>

#include "collision/collision_box.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"

namespace {

// A platform within this distance on both axes has reached its waypoint.
constexpr float arrivalDistance = 10.0f;
// Scene units per second at speed 1.
constexpr float unitsPerSecond = 50.0f;

} // namespace

MovingBox::MovingBox(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, double platformSpeed,
                     bool once, bool way)
    : Box(px, py, w, h, false, false, false, false, false, "ground.png") {
    init(px, py, w, h, platformSpeed, once, way);
}

void MovingBox::init(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, double platformSpeed,
                     bool once, bool way) {
    kind = "moving_box";
    speed = platformSpeed;
    oneTime = once;
    oneWay = way;
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    // The start goes in first, so the list is not empty when step indexes it.
    waypoints.push_back(zr_Vector2{x, y});
    currentWaypoint = 0;

    const std::int32_t groundWidth = tileSize(w);
    const std::int32_t groundHeight = tileSize(h);
    setBody(std::make_unique<CollisionBox>(px, py, groundWidth, groundHeight, Vector2d()));

    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{x, y + 2.0f, 60.0f});
    properties["b2body_type"] = zr_PropertyValue(std::int32_t{1});
    properties["vertices"] = zr_PropertyValue(createGroundOutline(groundWidth, groundHeight - 2));
    properties["no_collision"] = zr_PropertyValue(false);
    // The fill travels with the platform.
    properties["zr_polygon.fixed_texture"] = zr_PropertyValue(true);
    polygon = zr_EntityFactory::instance->create("zr_polygon", properties);
    polygonId = polygon->id;
    zr_EntityManager::instance->getRoot()->addChild(polygon);
}

void MovingBox::addWaypoint(float wx, float wy) {
    waypoints.push_back(zr_Vector2{wx, wy});
}

// From (0, 0) to (30, 40) at speed 2 the length is 50 and the velocity (1.2, 1.6), which step
// scales to (60, 80) units per second. The length test avoids dividing by zero on the waypoint
// itself.
void MovingBox::updateVelocity() {
    const zr_Vector2& target = waypoints[currentWaypoint];
    const float dx = target.x - x;
    const float dy = target.y - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    velocity = zr_Vector2{0.0f, 0.0f};
    if (length > 0.0f) {
        const auto factor = static_cast<float>(speed);
        velocity = zr_Vector2{dx / length * factor, dy / length * factor};
    }
}

void MovingBox::step() {
    // Runs before the arrival test, so a new target or a stop reaches the polygon one step later.
    updateVelocity();

    const zr_Vector2& target = waypoints[currentWaypoint];
    if (std::fabs(x - target.x) < arrivalDistance && std::fabs(y - target.y) < arrivalDistance) {
        ++currentWaypoint;
        if (currentWaypoint >= waypoints.size()) {
            if (oneWay) {
                // Staying on the last index repeats the arrival on later steps there, which sets
                // the speed back to 0 even after a trigger.
                currentWaypoint = waypoints.size() - 1;
                speed = 0.0;
            } else {
                currentWaypoint = 0;
            }
        }
        // The index already names the next target. With two waypoints the first step goes from 0
        // to 1 and stops at the start; after a trigger the platform reaches 1, wraps to 0 and
        // stops again.
        if (oneTime && lastStopWaypoint != currentWaypoint) {
            lastStopWaypoint = currentWaypoint;
            speed = 0.0;
        }
    }

    if (polygon) {
        const zr_Vector3 at = *polygon->bindProperty("position", zr_Vector3{0.0f, 0.0f, 0.0f});
        setPosition(at.x, at.y);
        *polygon->bindProperty("velocity", zr_Vector2{0.0f, 0.0f}) =
            zr_Vector2{velocity.x * unitsPerSecond, velocity.y * unitsPerSecond};
    }
}

void MovingBox::trigger(std::int32_t value) {
    speed = static_cast<double>(value);
}

void MovingBox::draw() {}

void MovingBox::onCollision(Quenvik* /*creature*/) {}
