/*
 * Owns the fixed pool of particles and the layered lists of running effects, and turns particles
 * into sprites on screen. Emitters take slot indices from the free list and give them back when
 * particles die. Each update runs the effects layer by layer, removes the finished ones and then
 * takes in those left behind by dead particles.
 */
#include <zrfx/particle_manager.h>

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/emitter.h>

#include <algorithm>

namespace zrfx {

// Negative pool sizes count as 0. There is at least one layer, because addEffect falls back to
// layer 0.
ParticleManager::ParticleManager(int particles, int layers)
    : pool_(static_cast<std::size_t>(std::max(particles, 0))), layers_(static_cast<std::size_t>(std::max(layers, 1)))
{
    free_.reserve(pool_.size());
    // Filled backwards because grabParticle takes from the end, so slot 0 goes out first.
    for (int i = static_cast<int>(pool_.size()) - 1; i >= 0; --i) {
        free_.push_back(i);
    }
}

ParticleManager::~ParticleManager()
{
    // Effects may outlive the manager in their owners' hands; they must not touch the pool.
    for (auto& layer : layers_) {
        for (auto& effect : layer) {
            effect->detachFromManager();
        }
    }
    for (auto& effect : adopted_) {
        effect->detachFromManager();
    }
}

void ParticleManager::setScreenSize(int width, int height)
{
    screenWidth_ = static_cast<float>(width);
    screenHeight_ = static_cast<float>(height);
}

void ParticleManager::setOrigin(float x, float y, float zoom)
{
    originX_ = x;
    originY_ = y;
    zoom_ = zoom;
}

void ParticleManager::addEffect(std::shared_ptr<Effect> effect)
{
    if (!effect) {
        return;
    }
    // A super effect is not stored itself; its parts are added one by one, each to its own layer.
    if (effect->isSuperEffect()) {
        for (const auto& part : effect->parts()) {
            addEffect(part);
        }
        return;
    }
    int layer = effect->layer();
    if (layer < 0 || layer >= layerCount()) {
        layer = 0;
    }
    layers_[static_cast<std::size_t>(layer)].push_back(std::move(effect));
}

void ParticleManager::update()
{
    for (auto& layer : layers_) {
        // Going by index and rereading the size keeps the loop valid if an update appends to this
        // layer.
        for (std::size_t i = 0; i < layer.size(); ++i) {
            layer[i]->update();
        }
        std::erase_if(layer, [](const auto& effect) { return effect->isDestroyed() || effect->hasTimedOut(); });
    }
    // Added after the layers have run, so an adopted effect gets its first update from here in the
    // next call.
    auto adopted = std::move(adopted_);
    adopted_.clear();
    for (auto& effect : adopted) {
        addEffect(std::move(effect));
    }
}

void ParticleManager::drawParticles(int layer, float tween)
{
    if (layer < 0 || layer >= layerCount()) {
        return;
    }
    for (const auto& effect : layers_[static_cast<std::size_t>(layer)]) {
        effect->draw(tween);
    }
}

int ParticleManager::effectCount(int layer) const
{
    if (layer < 0 || layer >= layerCount()) {
        return 0;
    }
    return static_cast<int>(layers_[static_cast<std::size_t>(layer)].size());
}

float ParticleManager::random(float max)
{
    // With a 32-bit generator the shift leaves 24 bits, which a float holds exactly, so the result
    // stays below max.
    return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f) * max;
}

int ParticleManager::grabParticle()
{
    if (free_.empty()) {
        return -1;
    }
    const int index = free_.back();
    free_.pop_back();
    return index;
}

// Call once per grabbed index; a second time would put the slot in the free list twice and give it
// to two particles.
void ParticleManager::releaseParticle(int index)
{
    Particle& p = particle(index);
    p.carried.clear();
    p.emitter = nullptr;
    free_.push_back(index);
}

void ParticleManager::adoptEffect(std::shared_ptr<Effect> effect)
{
    adopted_.push_back(std::move(effect));
}

// The emitter must have a shape. A tween of 0 draws the old position and 1 the current one.
void ParticleManager::emitSprite(const Particle& p, float tween)
{
    const Emitter& emitter = *p.emitter;
    AnimImage* image = emitter.shape();
    const EmitterSettings& s = emitter.settings();
    SpriteDraw sprite;
    sprite.image = image;
    const float x = p.oldX + (p.x - p.oldX) * tween;
    const float y = p.oldY + (p.y - p.oldY) * tween;
    // The origin lands in the middle of the screen: x 110 with origin 100, zoom 2 and a width of
    // 800 gives 420.
    sprite.x = (x - originX_) * zoom_ + screenWidth_ / 2.0f;
    sprite.y = (y - originY_) * zoom_ + screenHeight_ / 2.0f;
    sprite.frame = p.frame;
    sprite.handleX = s.handleCentered ? image->width() / 2.0f : static_cast<float>(s.handleX);
    sprite.handleY = s.handleCentered ? image->height() / 2.0f : static_cast<float>(s.handleY);
    sprite.rotation = p.rotation;
    sprite.scaleX = p.scaleX * zoom_;
    sprite.scaleY = p.scaleY * zoom_;
    sprite.red = p.red;
    sprite.green = p.green;
    sprite.blue = p.blue;
    sprite.alpha = p.alpha;
    sprite.blendMode = s.blendMode;
    drawSprite(sprite);
}

} // namespace zrfx
