#pragma once

#include <cstdint>
#include <string>

#include "object/spine_entity.h"

class Quenvik;

// A decoration: a tree, rock, plant or sign drawn by a skeleton behind or in
// front of the play. The level keeps decorations in its image lists, draws
// them and never steps them or tests them against creatures.
class DrawableImage : public SpineEntity {
public:
    // A decoration of the "Images" section: the kind and skin choose the
    // skeleton; the three integers and the animation speed are not used.
    DrawableImage(const std::string& kind, const std::string& skin, std::int32_t frames, std::int32_t xOffset,
                  std::int32_t yOffset, std::int32_t width, std::int32_t height, double animationSpeed, double depth);
    // A sprite-sheet picture named by a file: the name is the kind, with no skin;
    // the sheet values are not used.
    DrawableImage(const std::string& name, std::int32_t frames, std::int32_t xOffset, std::int32_t yOffset,
                  std::int32_t width, std::int32_t height, double animationSpeed, double depth);
    // A named picture ("left" or "right"): kind "environment", skin "world",
    // 32 x 32; x and y are stored without moving the shape or the skeleton.
    DrawableImage(const std::string& side, std::int32_t x, std::int32_t y, double depth);

    // Nothing: the engine draws the skeleton.
    void draw() override;
    // Kills the creature; the level never calls it, decorations are not among its objects.
    void onCollision(Quenvik* creature) override;
};
