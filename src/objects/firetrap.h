#pragma once

#include <cstdint>

#include "object/spine_entity.h"

class Quenvik;
class Soundmanager;

// A fire trap that burns on a fixed cycle of level steps: quiet, then 50 steps
// of sparks as a warning, then the deadly flame with its sound. Creatures of
// the kind "evil" pass unharmed; a switch turns the trap off and on.
class Firetrap : public SpineEntity {
public:
    // A 20 x 160 flame from (x, y + 69), with its "sparks" effect.
    Firetrap(std::int32_t x, std::int32_t y);
    // Deletes the sparks, then the skeleton.
    ~Firetrap() override;

    // One level step of the cycle; an inactive trap counts without showing it.
    void step() override;
    void draw() override;
    // Turns the trap off or on, whatever the value; the cycle runs on.
    void trigger(std::int32_t value) override;
    // Kills the creature unless the trap is off or the creature is "evil".
    void onCollision(Quenvik* creature) override;
    // Only a burning, active trap touches, and never an "evil" creature.
    bool collidesWith(const Collidable& other) const override;

    // Steps of flame plus one, and steps of quiet minus one, per cycle.
    std::int32_t on = 80;
    std::int32_t off = 150;
    bool active = true;
    bool burning = false;
    // From 50 steps before the flame to the end of the cycle.
    bool warning = false;
    // Steps into the current cycle.
    std::int32_t stepCount = 0;
    // The "sparks" particle entity's id; messages to it are sent by id, so an
    // effect that ended by itself is never touched.
    std::uint32_t sparksId = 0;
    // Plays the flame's sound (not owned); none: silent.
    Soundmanager* sounds = nullptr;

private:
    void setSparks(double amount);
    // A cycle of no positive length was reported.
    bool reportedCycle = false;
};
