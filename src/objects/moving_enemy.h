#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"
#include "zr_property/zr_property_value.h"

class Map;
class Quenvik;

// An enemy on a dynamic physics body that patrols left and right and kills
// every creature it touches, except a "wheelie". Its body meets only ground,
// doors and locks; creatures meet it through the game's shapes. It turns at
// the ends of its patrol and when it runs into something side-on, and a bomb's
// blast removes it. BanBan, HerpDerp and Shark differ in look, size and whether
// they float.
class MovingEnemy : public SpineEntity {
public:
    // Stops listening to its skeleton entity, which goes with the body.
    ~MovingEnemy() override;

    // Leaves the level once outside its bounds; pushes the body along its
    // direction, follows it and turns at the patrol's ends.
    void step() override;
    // Swings the skeleton's x scale with the speed: the enemy turns on its axis.
    void draw() override;
    // The patrol range becomes the value (0: no bounds); the direction stays.
    void trigger(std::int32_t value) override;
    // Kills the creature unless it is a "wheelie".
    void onCollision(Quenvik* creature) override;
    // Besides the skeleton's deletion: a side-on contact turns the enemy.
    void onMessage(const zr_Message& message) override;

    // The body's outline around the skeleton's bottom centre: 140 wide, 50 high.
    virtual zr_Vector2List collisionOutline() const;

    // Patrol range in level units: positive to the right of the start, negative
    // to the left, 0 no bounds.
    std::int32_t range = 0;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    // -1 moving left, +1 moving right.
    std::int32_t direction = 1;
    // Whether a turn restarts the skeleton's animation mirrored; no enemy sets it.
    bool playsTurnAnimation = false;
    // No gravity, strong damping, pushed by impulses; else pushed by forces.
    bool floating = false;
    // The level whose bounds the enemy must stay in (not owned); none: no test.
    Map* map = nullptr;

protected:
    // The body on the skeleton entity, standing at (x + 16, y + 32).
    MovingEnemy(const std::string& kind, const std::string& variant, std::int32_t x, std::int32_t y,
                std::int32_t range, bool floating);

    // Runs after every change of direction.
    void turn();
    // Sizes and places the enemy again and starts its looping animation.
    void finishBuilding(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y,
                        const std::string& animation);
    // Sends a push (impulse or force message) to the skeleton entity.
    void push(std::int32_t messageId, float x, float y);
};
