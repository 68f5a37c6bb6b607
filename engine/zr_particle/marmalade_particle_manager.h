#pragma once

#include <zrfx/particle_manager.h>

#include <vexl/texture.h>

#include <array>
#include <vector>

class MarmaladeImage;

// The particle module's manager: queues the particles the kit draws in runs of one image and
// one blend flag (at most maxRun sprites) and draws each as a textured quad through the
// framework, the kit's top-left screen origin moved to the framework's centred one.
class MarmaladeParticleManager : public zrfx::ParticleManager {
public:
    // A queued sprite: place, frame, handle, rotation (degrees), scale and colour.
    struct SpriteRecord {
        float x = 0.0f;
        float y = 0.0f;
        float frame = 0.0f;
        float handleX = 0.0f;
        float handleY = 0.0f;
        float rotation = 0.0f;
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        unsigned char red = 255;
        unsigned char green = 255;
        unsigned char blue = 255;
        unsigned char alpha = 255;
    };

    // Most sprites one run holds.
    static constexpr int maxRun = 513;

    MarmaladeParticleManager(int particles, int layers);
    ~MarmaladeParticleManager() override;

    // Queues one sprite; one with zero scale or an alpha below 1/255 is dropped. A different
    // image or blend flag, or a full run, draws the queue first.
    void queueSprite(MarmaladeImage* image, float x, float y, float frame, float handleX, float handleY,
                     float rotation, float scaleX, float scaleY, unsigned char red, unsigned char green,
                     unsigned char blue, float alpha, bool blend);
    // Draws and empties the queue (a queue without an image is emptied without drawing).
    void flushSprites();

    // The six vertices (two triangles) of a queued sprite of an image of the given size,
    // with the image's four texture corners.
    static std::vector<vexl::Vertex> quad(const SpriteRecord& sprite, float width, float height,
                                          const std::array<float, 8>& uv);

protected:
    void drawSprite(const zrfx::SpriteDraw& sprite) override;
    // Draws one run of queued sprites of the image; tests catch the runs here.
    virtual void drawRun(MarmaladeImage& image, const std::vector<SpriteRecord>& sprites);

private:
    std::vector<SpriteRecord> queue;
    MarmaladeImage* queueImage = nullptr;
    bool queueBlend = true;
    int batchCount = 0; // sprites of the current run
};
