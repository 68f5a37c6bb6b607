#pragma once

#include <cstdint>
#include <memory>

#include "object/spine_entity.h"

class Quenvik;
struct Trophy;

// The pick-up of a trophy in a level: a bone any creature collects by touching
// it. Collecting puts the trophy into the level's trophy slot, which the
// level-end screen marks found.
class TrophyEntity : public SpineEntity {
public:
    // A 64 x 64 square with its top-left corner at (x, y), its skeleton at
    // (x + 32, y + 64, 50) drawn at 0.4; takes the trophy over (the caller's
    // pointer is left empty).
    TrophyEntity(std::int32_t x, std::int32_t y, std::shared_ptr<Trophy>&& trophy);
    // The same pick-up at (0, 0) without a trophy, its skeleton at its default scale.
    TrophyEntity();

    // Nothing: the pick-up never writes a tint into its skeleton.
    void step() override;
    void draw() override;
    // Removes the pick-up without collecting it, whatever the value.
    void trigger(std::int32_t value) override;
    // Collection by any creature: the trophy sound, a "crown" effect at the
    // top-left corner, the trophy into the creature's level's slot, and the
    // pick-up removed.
    void onCollision(Quenvik* creature) override;

    // The trophy this pick-up stands for; shared with the trophy list; may be empty.
    std::shared_ptr<Trophy> trophy;
};
