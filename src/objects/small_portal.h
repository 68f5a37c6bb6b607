#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

class Quenvik;

// A converter: a creature that touches it and is not yet of its target kind
// dies, and a creature of the target kind (a leader when the old one was)
// appears 150 units above it. The type ("normal", "big", ... as goals name
// them) picks the kind and the skeleton's skin; any other type converts nothing.
class SmallPortal : public SpineEntity {
public:
    // A 217 x 197 area with its top-left corner at (x, y).
    SmallPortal(std::int32_t x, std::int32_t y, const std::string& type);

    // Nothing: the skeleton keeps its own colours.
    void step() override;
    void draw() override;
    // Applies every row of the conversion table to the creature.
    void onCollision(Quenvik* creature) override;

    // One row: when this converter's type is converterType and the creature is
    // neither of newKind nor dying, it is replaced by a creature of newKind.
    // True when it was converted.
    bool convert(Quenvik& creature, const std::string& newKind, const std::string& converterType);
};
