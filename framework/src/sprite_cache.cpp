/*
 * Offers drawing, measuring and unloading by file name on top of one name-to-sprite map. Draw and
 * size calls fetch their sprite through cachedSprite, which loads a missing one and keeps it for
 * later calls, whatever load type asked first. loadSprite instead returns a guard whose release
 * finishes the load and tidies up after a failure or an unload in between. Textures sit in a
 * second map, so unloading clears both.
 */
#include "vexl/sprite_cache.h"

#include <boost/math/special_functions/round.hpp>
#include <iostream>
#include <memory>
#include <unordered_map>

#include "vexl/window.h"

namespace vexl {

namespace {

// Never destroyed on its own: window tear-down empties it, also at exit,
// which may come after function-local statics are gone.
std::unordered_map<std::string, std::shared_ptr<Sprite>>& spriteCache() {
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<Sprite>>();
    return *cache;
}

std::shared_ptr<Sprite> cachedSprite(const std::string& filename, Sprite::LoadType loadType) {
    auto& cache = spriteCache();
    const auto found = cache.find(filename);
    if (found != cache.end()) {
        return found->second;
    }
    if (loadType != Sprite::SizeOnly) {
        windowPointer.throwIfNull();
    }
    auto sprite = std::make_shared<Sprite>(filename, loadType);
    // Reached only if the constructor did not throw, so a failed load leaves no entry and the next
    // call tries again.
    cache.emplace(filename, sprite);
    return sprite;
}

} // namespace

Sprite& getSprite(const std::string& filename, Sprite::LoadType loadType) {
    // The cache owns the sprite, so the reference must not be kept across an unload of this name.
    return *cachedSprite(filename, loadType);
}

void draw(const std::string& filename, double x, double y) {
    Sprite& sprite = getSprite(filename, Sprite::Normal);
    sprite.setPos(x, y);
    sprite.draw();
}

void drawScaled(const std::string& filename, double x, double y, float xfactor, float yfactor) {
    Sprite& sprite = getSprite(filename, Sprite::Normal);
    sprite.setPos(x, y);
    sprite.drawScaled(xfactor, yfactor, nullptr);
}

void drawScaled(const std::string& filename, double x, double y, float factor) {
    Sprite& sprite = getSprite(filename, Sprite::Normal);
    sprite.setPos(x, y);
    sprite.drawScaled(factor);
}

void drawClipped(const std::string& filename, double x, double y, float xstart, float xend, float ystart,
                 float yend) {
    Sprite& sprite = getSprite(filename, Sprite::Normal);
    // The Vec2 overload does not add the skipped part itself: a sprite 100 wide drawn at x 10 with
    // xstart 0.5 is placed at 60.
    sprite.setPos(x + sprite.getWidth() * xstart, y + sprite.getHeight() * ystart);
    sprite.drawClipped(Vec2(xstart, ystart), Vec2(xend, yend));
}

Finally loadSprite(const std::string& filename) {
    std::shared_ptr<Sprite> sprite = cachedSprite(filename, Sprite::Threaded);
    std::shared_ptr<Finally> pending = sprite->takePendingLoader();
    if (!pending) {
        return Finally();
    }
    // The guard shares the sprite, so unloading the name before it is
    // released leaves the pending load something to finish.
    return Finally([sprite, pending = std::move(pending), filename]() mutable {
        // This must come first: finishing the load fills the texture cache or sets the load error,
        // and both are examined below.
        pending.reset();
        auto& cache = spriteCache();
        const auto found = cache.find(filename);
        const bool stillCached = found != cache.end() && found->second == sprite;
        if (!stillCached) {
            // Unloaded while it was loading: the texture the completion just
            // cached must not outlive the unload either.
            auto& textures = textureCache();
            const auto texture = textures.find(filename);
            // Comparing the pointers spares a newer texture that was loaded under the same name
            // meanwhile.
            if (texture != textures.end() && texture->second == sprite->getTexture()) {
                textures.erase(texture);
            }
        }
        if (sprite->getLoadError().empty()) {
            return;
        }
        std::cerr << sprite->getLoadError() << std::endl;
        if (stillCached) {
            // Dropping the failed sprite lets the next call for this name try the file again.
            cache.erase(found);
        }
    });
}

int getWidth(const std::string& filename) {
    const int width = boost::math::iround(getSprite(filename, Sprite::SizeOnly).getWidth());
    if (!windowPointer) {
        // Loaded without a window, the sprite has no texture; if it stayed cached, later draws
        // would find it and show nothing.
        unload(filename);
    }
    return width;
}

int getHeight(const std::string& filename) {
    const int height = boost::math::iround(getSprite(filename, Sprite::SizeOnly).getHeight());
    if (!windowPointer) {
        unload(filename);
    }
    return height;
}

void unload(const std::string& filename) {
    spriteCache().erase(filename);
    // A new Sprite of this name would otherwise pick up the old texture instead of reading the
    // file.
    textureCache().erase(filename);
}

void unloadAll() {
    spriteCache().clear();
    textureCache().clear();
    Texture::unloadProgram();
}

} // namespace vexl
