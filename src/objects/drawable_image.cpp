/*
 * Wraps SpineEntity for decorations: the constructors differ only in how they pick the skeleton
 * and position, drawing is left empty, and a touch would kill the creature.
 */
#include "objects/drawable_image.h"

#include "quenvik/quenvik.h"

DrawableImage::DrawableImage(const std::string& kind, const std::string& skin, std::int32_t frames,
                             std::int32_t xOffset, std::int32_t yOffset, std::int32_t w, std::int32_t h,
                             double animationSpeed, double z)
    : SpineEntity(kind, skin, frames, xOffset, yOffset, w, h, animationSpeed, z) {}

DrawableImage::DrawableImage(const std::string& name, std::int32_t frames, std::int32_t xOffset,
                             std::int32_t yOffset, std::int32_t w, std::int32_t h, double animationSpeed, double z)
    : SpineEntity(name, "", frames, xOffset, yOffset, w, h, animationSpeed, z) {}

// The side is ignored, so "left" and "right" give the same skeleton. The position goes straight
// into the fields instead of through setPosition.
DrawableImage::DrawableImage(const std::string& /*side*/, std::int32_t px, std::int32_t py, double z)
    : SpineEntity("environment", "world", 1, 0, 0, 32, 32, 1.0, z) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

void DrawableImage::draw() {}

void DrawableImage::onCollision(Quenvik* creature) {
    if (creature) {
        creature->die();
    }
}
