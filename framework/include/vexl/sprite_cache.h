#pragma once

#include <string>

#include "vexl/finally.h"
#include "vexl/sprite.h"

namespace vexl {

// One sprite per file name (as callers give it), for drawing by name. Main
// thread only. Positions are virtual units.

// The cached sprite, made on first request; the first request's load type
// decides how. Needs a window unless loadType is SizeOnly.
Sprite& getSprite(const std::string& filename, Sprite::LoadType loadType);
// Moves the sprite's top-left corner to (x, y) and draws it.
void draw(const std::string& filename, double x, double y);
void drawScaled(const std::string& filename, double x, double y, float xfactor, float yfactor);
void drawScaled(const std::string& filename, double x, double y, float factor);
// The part between the fractions, where it would lie were the whole image drawn at (x, y).
void drawClipped(const std::string& filename, double x, double y, float xstart, float xend, float ystart,
                 float yend);
// Starts a threaded load and returns its completion: releasing it finishes
// the load (for WebP: joins the decoding and makes the texture). Empty when
// the name was cached already. A completion that fails is reported on
// standard error and the name leaves the cache, so that a later request
// loads it again and raises the error there.
Finally loadSprite(const std::string& filename);
// Size in virtual units, rounded; without a window the sprite is not kept.
int getWidth(const std::string& filename);
int getHeight(const std::string& filename);
// Forgets the name in the sprite and texture caches; holders keep theirs.
void unload(const std::string& filename);
// Empties both caches and frees the textured program (window tear-down).
void unloadAll();

} // namespace vexl
