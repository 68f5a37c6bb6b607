#pragma once

#include <zrfx/particle.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace zrfx {

class AnimImage;
class Effect;

// What the manager hands the drawing hook for one particle. Position and scale are on screen
// (origin top-left, after the manager's origin and zoom); the handle is in the shape's pixels.
struct SpriteDraw {
    AnimImage* image = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float frame = 0.0f;
    float handleX = 0.0f;
    float handleY = 0.0f;
    float rotation = 0.0f; // degrees, clockwise on screen
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    unsigned char red = 255;
    unsigned char green = 255;
    unsigned char blue = 255;
    float alpha = 1.0f; // 0..1
    int blendMode = 0;  // the emitter's blend mode
};

// Runs live effects in drawing layers over a fixed pool of particles and hands every particle
// it draws to drawSprite, which a subclass implements.
class ParticleManager {
public:
    // `particles`: capacity of the pool; `layers`: number of drawing layers (at least 1).
    explicit ParticleManager(int particles = 5000, int layers = 1);
    virtual ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // Scale of every effect's amount (1 = as designed).
    void setGlobalAmountScale(float scale) { globalAmountScale_ = scale; }
    float globalAmountScale() const { return globalAmountScale_; }
    // Size of the screen in drawing units.
    void setScreenSize(int width, int height);
    // The world point (x, y) is drawn at the centre of the screen, and world distances and
    // particle sizes are multiplied by zoom.
    void setOrigin(float x, float y, float zoom = 1.0f);
    float originX() const { return originX_; }
    float originY() const { return originY_; }
    float zoom() const { return zoom_; }
    float screenWidth() const { return screenWidth_; }
    float screenHeight() const { return screenHeight_; }
    // Seeds the random numbers of spawning; the same seed and calls give the same particles.
    void setSeed(std::uint32_t seed) { random_.seed(seed); }

    // Starts running a live effect on its layer (a layer out of range means layer 0). A super
    // effect is not run itself: its parts are added instead.
    void addEffect(std::shared_ptr<Effect> effect);
    // Advances every effect by one update and discards the destroyed and timed-out ones.
    virtual void update();
    // Hands every particle of the layer to drawSprite, positions interpolated between the last
    // two updates by tween (1 = the latest).
    virtual void drawParticles(int layer, float tween = 1.0f);

    int capacity() const { return static_cast<int>(pool_.size()); }
    int particlesInUse() const { return capacity() - static_cast<int>(free_.size()); }
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // Live effects run on the layer (parts of super effects count one by one).
    int effectCount(int layer) const;

    // A random number in [0, max).
    float random(float max);

protected:
    // Draws one particle.
    virtual void drawSprite(const SpriteDraw& sprite) = 0;

private:
    friend class Effect;
    friend class Emitter;

    // Takes a particle from the pool; -1 when the pool is empty.
    int grabParticle();
    void releaseParticle(int index);
    Particle& particle(int index) { return pool_[static_cast<std::size_t>(index)]; }
    const Particle& particle(int index) const { return pool_[static_cast<std::size_t>(index)]; }
    // Runs an effect a dead particle carried until it has finished.
    void adoptEffect(std::shared_ptr<Effect> effect);
    void emitSprite(const Particle& particle, float tween);

    std::vector<Particle> pool_;
    std::vector<int> free_;
    std::vector<std::vector<std::shared_ptr<Effect>>> layers_;
    std::vector<std::shared_ptr<Effect>> adopted_;
    float globalAmountScale_ = 1.0f;
    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
    float zoom_ = 1.0f;
    std::mt19937 random_;
};

} // namespace zrfx
