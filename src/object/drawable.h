#pragma once

#include <cstdint>
#include <string>

// Something the level steps once per fixed step and may draw.
class Drawable {
public:
    // The image names and sprite values are accepted and not kept: pictures
    // come from skeletons and level images, not from here.
    Drawable(const std::string& imageFile = {}, const std::string& imageName = {}, std::int32_t frames = 0,
             std::int32_t xOffset = 0, std::int32_t yOffset = 0, std::int32_t width = 0, std::int32_t height = 0,
             double animationSpeed = 0.0);

    // Does nothing.
    virtual void step();
    virtual ~Drawable() = default;
    // Does nothing.
    virtual void draw();

    // Sprite offsets, written only by the creature's animation states.
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // Position in world units (y downward).
    float x = 0.0f;
    float y = 0.0f;
    // Size in world units.
    float width = 0.0f;
    float height = 0.0f;
    // Written only by the creature.
    double animationSpeed = 0.0;
    // Sprite frame count, written only by the creature's animation states.
    std::int32_t frames = 0;
};
