/*
 * Collects the sprites the kit hands to drawSprite and draws them in runs. queueSprite closes the
 * current run before it appends a sprite that does not fit, so queueImage and queueBlend hold for
 * every sprite in the queue. The last run stays queued until flushSprites is called, which passes
 * it to drawRun.
 */
#include "zr_particle/marmalade_particle_manager.h"

#include "zr_particle/marmalade_image.h"

#include "zr_resource/src/zr_resourcetypes.h"

#include <vexl/drawing_state.h>
#include <vexl/sprite.h>

#include <cmath>
#include <numbers>

namespace {

// Blend mode of additive ("light") particles in effects files; the others blend by alpha.
constexpr int additiveBlend = 4;

} // namespace

MarmaladeParticleManager::MarmaladeParticleManager(int particles, int layers)
    : zrfx::ParticleManager(particles, layers) {}

MarmaladeParticleManager::~MarmaladeParticleManager() = default;

void MarmaladeParticleManager::drawSprite(const zrfx::SpriteDraw& sprite) {
    // The cast is unchecked: it relies on each image being a MarmaladeImage, the type that
    // MarmaladeEffectsLibrary::makeImage creates.
    queueSprite(static_cast<MarmaladeImage*>(sprite.image), sprite.x, sprite.y, sprite.frame, sprite.handleX,
                sprite.handleY, sprite.rotation, sprite.scaleX, sprite.scaleY, sprite.red, sprite.green, sprite.blue,
                sprite.alpha, sprite.blendMode != additiveBlend);
}

void MarmaladeParticleManager::queueSprite(MarmaladeImage* image, float x, float y, float frame, float handleX,
                                           float handleY, float rotation, float scaleX, float scaleY,
                                           unsigned char red, unsigned char green, unsigned char blue, float alpha,
                                           bool blend) {
    // The kit keeps alpha within 0..1.
    const auto a = static_cast<unsigned char>(static_cast<int>(alpha * 255.0f) & 0xff);
    // The conversion cuts off the fraction: an alpha of 0.5 gives 127, and 0.003 gives 0 and is
    // dropped.
    if (scaleX == 0.0f || scaleY == 0.0f || a == 0) {
        return;
    }
    // The flush must come before queueImage is replaced, because it draws with the old run's
    // image. The very first sprite also lands here and flushes an empty queue, which does nothing.
    if (batchCount >= maxRun || image != queueImage) {
        flushSprites();
        batchCount = 1;
    } else {
        ++batchCount;
        if (blend != queueBlend) {
            flushSprites();
            batchCount = 1;
        }
    }
    queue.push_back({x, y, frame, handleX, handleY, rotation, scaleX, scaleY, red, green, blue, a});
    queueImage = image;
    queueBlend = blend;
}

void MarmaladeParticleManager::flushSprites() {
    if (queue.empty()) {
        return;
    }
    if (queueImage != nullptr) {
        drawRun(*queueImage, queue);
    }
    queue.clear();
}

std::vector<vexl::Vertex> MarmaladeParticleManager::quad(const SpriteRecord& s, float width, float height,
                                                         const std::array<float, 8>& uv) {
    const float theta = s.rotation / 180.0f * std::numbers::pi_v<float>;
    const float c = std::cos(theta);
    const float sn = std::sin(theta);
    // The corners are measured from the handle and scaled before they are turned, so the sprite
    // rotates about its handle, which ends up at x, y. A 10 by 20 image with handle 5, 10 and
    // scale 2 spans -10 to 10 and -20 to 20.
    const float a0 = -s.handleX * s.scaleX;
    const float b0 = -s.handleY * s.scaleY;
    const float a1 = (width - s.handleX) * s.scaleX;
    const float b1 = (height - s.handleY) * s.scaleY;
    const auto corner = [&](float a, float b, int n) {
        return vexl::Vertex{s.x + a * c - b * sn, s.y + a * sn + b * c, uv[2 * n], uv[2 * n + 1]};
    };
    const vexl::Vertex c1 = corner(a0, b0, 0);
    const vexl::Vertex c2 = corner(a0, b1, 1);
    const vexl::Vertex c3 = corner(a1, b1, 2);
    const vexl::Vertex c4 = corner(a1, b0, 3);
    // The triangles share the diagonal from c1 to c3 and wind in opposite directions, so drawing
    // them cannot depend on back-face culling.
    return {c1, c2, c3, c1, c4, c3};
}

void MarmaladeParticleManager::drawRun(MarmaladeImage& image, const std::vector<SpriteRecord>& sprites) {
    const zr_GfxResource* resource = image.resource();
    if (resource == nullptr) {
        return;
    }
    vexl::Sprite* sprite = resource->texture != nullptr ? resource->texture->sprite.get() : nullptr;
    for (const SpriteRecord& record : sprites) {
        const std::vector<vexl::Vertex> vertices = quad(record, image.width(), image.height(), resource->uv);
        if (sprite == nullptr) {
            continue;
        }
        vexl::setSpriteColor(record.red, record.green, record.blue, record.alpha);
        // Without the push and pop the shift below would add up from sprite to sprite.
        vexl::pushMatrix();
        // The kit's screen origin is the canvas's top-left corner, the framework's its centre.
        vexl::translate(-screenWidth() / 2.0, -screenHeight() / 2.0);
        sprite->drawMesh(vertices, nullptr);
        vexl::popMatrix();
    }
    // The colour is shared drawing state; back at white, it does not tint what is drawn next.
    vexl::setSpriteColor(255, 255, 255, 255);
}
