#pragma once

#include <cstdint>

#include "object/spine_entity.h"

// A crown drawn by its own skeleton, 153 x 146. Nothing in the game makes one
// yet; a maker that listens it to its skeleton's animation end makes the
// skeleton transparent there.
class Crown : public SpineEntity {
public:
    // At (0, 0); the maker places it.
    Crown();

    // Nothing: the crown never writes a tint into its skeleton.
    void step() override;
    void draw() override;
    // ZR_MESSAGE_ANIMATION_END: the skeleton's "colour" := 0. Deletion of the
    // skeleton entity is handled as every skeleton-drawn object handles it.
    void onMessage(const zr_Message& message) override;
};
