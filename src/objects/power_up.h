#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

class Quenvik;

// A 32 x 32 pick-up lying in a level. A creature that touches it may be
// changed by it (each pick-up says how); one that acted removes itself, one
// that does not apply to the creature's kind stays. Switches leave it alone.
class PowerUp : public SpineEntity {
public:
    // Nothing: a pick-up never tints its skeleton.
    void step() override;
    void draw() override;

protected:
    // The pick-up at (x, y), shown by the skeleton of skeletonKind; its kind
    // string is the class name.
    PowerUp(const std::string& skeletonKind, const std::string& className, std::int32_t x, std::int32_t y);

    // The creature takes the kind stored under the key in its level's kinds (a
    // missing key gets a kind of default values). False when the creature has
    // no level to take kinds from.
    static bool changeKind(Quenvik& creature, const std::string& key);
};
