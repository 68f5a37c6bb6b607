#pragma once

#include <cstdint>
#include <memory>

#include "object/spine_entity.h"
#include "zr_util/timer.h"

class Quenvik;

// Two linked portal ends. A creature touching one end comes out beside the
// other, on the side it was heading for; then both ends rest for 5 seconds.
// The portal is the first end itself and owns the second, which the level
// never sees on its own.
class Portal : public SpineEntity {
public:
    // Ends of 33 x 64 with their top-left corners at (x1, y1) and (x2, y2).
    Portal(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    ~Portal() override;

    // Tints both ends.
    void step() override;
    // Nothing.
    void draw() override;
    // Removes the portal (both ends), whatever the value.
    void trigger(std::int32_t value) override;
    // Re-arms a resting portal once its rest is over, else transports the creature.
    void onCollision(Quenvik* creature) override;
    // Either end touches the shape (the first end is tested first); each touch
    // plays the portal sound and records which end was met.
    bool collidesWith(const Collidable& other) const override;

    // Seconds a portal rests after a transport.
    static constexpr double restSeconds = 5.0;

    // Running while the portal rests; stopped when ready.
    Timer cooldown;
    // The second end (owned).
    std::unique_ptr<SpineEntity> secondEnd;
    // The last touch was at the second end.
    mutable bool enteredSecond = false;

private:
    // Moves the creature beside the exit end and carries it to its body.
    void transport(Quenvik& creature, const Entity& exit) const;
};
