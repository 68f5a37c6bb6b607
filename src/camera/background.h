#pragma once

#include <cstdint>
#include <vector>

class Map;
class zr_Entity;

// The scenery of a running level: four very wide textured strips ("zr_polygon"
// entities: far picture, cloud band and near hills behind the level, one strip
// in front of it) and fifteen drifting cloud skeletons ("zr_spine"). The
// entities belong to the scene tree and are drawn by the GFX manager in its
// parallax bands; the background only builds, moves and deletes them.
class Background {
public:
    Background() = default;
    // Has every layer entity deleted at the entity manager's next update.
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // The level whose bounds place the clouds and the front strip (not owned).
    void setLevel(const Map* level);
    // Deletes the current layers and builds new ones of the width (world
    // units), centred on x = 0. Throws "Couldn't load gfx resource <name>"
    // when the resource list lacks a strip picture.
    void create(std::int32_t width);
    // One step: the strips to their places (the front strip drifts right at
    // a fixed height while the level-end screen is shown) and the clouds
    // drift right, wrapping round the level.
    void update(bool levelEndShown = false);
    // Nothing: the layers are drawn by the GFX manager.
    void draw(double scale, double viewLeft, double viewBottom);
    // Sends every layer entity the deletion message and forgets them.
    void destroyLayers();

    // The layer entities (owned by the scene tree), or null.
    std::vector<zr_Entity*> clouds;
    zr_Entity* frontLayer = nullptr;
    zr_Entity* nearLayer = nullptr;
    zr_Entity* cloudLayer = nullptr;
    zr_Entity* farLayer = nullptr;

private:
    // A strip entity of the picture, attached under the scene root.
    zr_Entity* createStrip(const char* image, float verticesTop, float heightFactor, float z, float scaleY,
                           std::int32_t width);
    // A cloud skeleton at a random place within the level bounds.
    zr_Entity* createCloud(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

    const Map* level = nullptr;
    // The screen's smaller dimension (virtual units), the front strip's height on the level-end screen.
    std::int32_t screenMin = 720;
};
