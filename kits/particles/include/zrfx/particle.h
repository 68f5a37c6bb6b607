#pragma once

#include <memory>
#include <vector>

namespace zrfx {

class Effect;
class Emitter;

// One live particle in a manager's pool. Positions are in world units, angles in degrees
// (0 up, 90 right), times in milliseconds.
struct Particle {
    Emitter* emitter = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float oldX = 0.0f; // position before the last update, for tweened drawing
    float oldY = 0.0f;
    float localX = 0.0f; // offset from the effect for relative particles
    float localY = 0.0f;
    double age = 0.0;
    float life = 0.0f;
    float direction = 0.0f;
    float wander = 0.0f; // random direction drift, degrees per second
    float speed = 0.0f;
    float weight = 0.0f;
    float fall = 0.0f; // speed gained from weight, units per second downwards
    float baseScaleX = 1.0f;
    float baseScaleY = 1.0f;
    float spin = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float frame = 0.0f;
    float alpha = 1.0f;
    unsigned char red = 255;
    unsigned char green = 255;
    unsigned char blue = 255;
    // Effects this particle carries (its emitter's sub-effects), moved along with it.
    std::vector<std::shared_ptr<Effect>> carried;
};

} // namespace zrfx
