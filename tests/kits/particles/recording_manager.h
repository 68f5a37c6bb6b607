#pragma once

#include <zrfx/anim_image.h>
#include <zrfx/effect.h>
#include <zrfx/emitter.h>
#include <zrfx/particle_manager.h>

#include <memory>
#include <vector>

namespace zrfx::test {

// A manager whose drawing hook records what it is given.
class RecordingManager : public ParticleManager {
public:
    using ParticleManager::ParticleManager;
    std::vector<SpriteDraw> sprites;

    // Draws one layer and returns what was drawn.
    std::vector<SpriteDraw> drawLayer(int layer)
    {
        sprites.clear();
        drawParticles(layer);
        return sprites;
    }

    void run(int updates)
    {
        for (int i = 0; i < updates; ++i) {
            update();
        }
    }

protected:
    void drawSprite(const SpriteDraw& sprite) override { sprites.push_back(sprite); }
};

// A template with one point emitter: `amount` particles per second living `life` ms, drawn
// with a 32 x 16 shape.
inline std::unique_ptr<Effect> pointEffect(AnimImage& shape, float amount, float life)
{
    auto effect = std::make_unique<Effect>();
    effect->setPath("test/point");
    auto emitter = std::make_unique<Emitter>();
    emitter->setShape(&shape);
    emitter->curve(EmitterCurve::Amount).addNode(0, amount);
    emitter->curve(EmitterCurve::Life).addNode(0, life);
    effect->addEmitter(std::move(emitter));
    return effect;
}

inline std::unique_ptr<AnimImage> testShape()
{
    auto shape = std::make_unique<AnimImage>();
    shape->setFileName("puff.png");
    shape->setWidth(32);
    shape->setHeight(16);
    shape->setFramesCount(1);
    return shape;
}

} // namespace zrfx::test
