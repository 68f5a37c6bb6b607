/*
 * Builds ground blocks from two separate parts: a plain collision box for the game and a
 * "zr_polygon" entity with a randomly roughened outline for the engine. The constructor rounds the
 * size with tileSize, sets the box, and calls attachPolygon if a polygon is wanted. attachPolygon
 * hands the scene tree the entity and keeps its pointer and id, which the destructor uses to ask
 * for deletion.
 */
#include "objects/box.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include "collision/collision_box.h"
#include "game/global_random.h"
#include "zr_property/zr_property_map.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_entity/src/zr_entity_factory.h"
#include "zr_entity/src/zr_entity_manager.h"

namespace {

// 0..49 from the program-wide generator.
std::int32_t roughness() {
    return globalRandomValue() % 50;
}

// Least height of the fill where a thin block's bottom had to sink.
constexpr float minimumThickness = 4.0f;

} // namespace

// Places points 256 apart and closes with a shorter piece: a width of 300 gives bottom points at x
// = 300, 44, 0 and top points at 0, 256, 300. Both loops run at least once, so even a width of 0
// yields four points. The order of the draws matters, as they share one generator.
zr_Vector2List createGroundOutline(std::int32_t width, std::int32_t height) {
    const auto point = [](double px, double py) { return zr_Vector2{static_cast<float>(px), static_cast<float>(py)}; };
    zr_Vector2List outline;
    outline.push_back(point(width, height + 50 - 2 * roughness()));
    std::int32_t c = width;
    do {
        c -= std::min(c, 256);
        outline.push_back(point(c, height + 50 - 2 * roughness()));
    } while (c > 0);

    // An index rather than an iterator, because the push_backs below may reallocate the list.
    const std::size_t topLeft = outline.size();
    std::int32_t t = 50 - 2 * roughness();
    outline.push_back(point(0, t));
    std::int32_t e = 0;
    do {
        // Neighbouring top points differ by at most 20, which keeps the walking surface gentle:
        // after t = 10, a draw of 0 asks for 50 and gets 30.
        t = std::clamp(50 - 2 * roughness(), t - 20, t + 20);
        e = width - e > 255 ? e + 256 : width;
        outline.push_back(point(e, t));
    } while (e < width);

    // In a block less than about 100 high the bottom can rise above the top;
    // the outline would cross itself and get neither fill nor body. Such bottom
    // points sink to just below the lowest top point, which leaves taller
    // blocks exactly as drawn.
    const auto top = outline.begin() + static_cast<std::ptrdiff_t>(topLeft);
    const float lowestTop =
        std::max_element(top, outline.end(), [](const zr_Vector2& a, const zr_Vector2& b) { return a.y < b.y; })->y;
    // With height 32 and a draw of 49 a bottom point starts at 32 + 50 - 98 = -16; if the lowest
    // top point is at 30, it moves to 34.
    for (auto p = outline.begin(); p != top; ++p) {
        p->y = std::max(p->y, lowestTop + minimumThickness);
    }
    return outline;
}

std::int32_t Box::tileSize(std::int32_t length) {
    if ((length & 31) == 0) {
        return length;
    }
    // Divided in floating point, so 100 grows to 132 rather than to 128.
    return static_cast<std::int32_t>((static_cast<double>(length) / 32.0 + 1.0) * 32.0);
}

Box::Box(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, bool left, bool top, bool right,
         bool bottom, bool buildPolygon, const std::string& texture)
    : Entity("", ""), textureName(texture) {
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    // Set to 32 whatever the block's size; the real size goes into the collision box and the
    // polygon.
    width = 32.0f;
    height = 32.0f;
    const std::int32_t groundWidth = tileSize(w);
    const std::int32_t groundHeight = tileSize(h);
    // Starts 2 lower and is 2 shorter, so the lower edge stays at py + groundHeight.
    setBody(std::make_unique<CollisionBox>(px, py + 2, groundWidth, groundHeight - 2, Vector2d()));
    if (!buildPolygon) {
        return;
    }

    attachPolygon(px, py + 2, groundWidth, groundHeight - 2, left, top, right, bottom);
}

// Needs the entity factory and manager to exist already. The outline is relative to the position,
// so w and h alone shape it.
void Box::attachPolygon(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h, bool left, bool top,
                        bool right, bool bottom) {
    const auto edge = [](bool on, const char* image) { return zr_PropertyValue(std::string(on ? image : "")); };
    zr_PropertyMap properties;
    properties["position"] = zr_PropertyValue(zr_Vector3{static_cast<float>(px), static_cast<float>(py), 60.0f});
    properties["vertices"] = zr_PropertyValue(createGroundOutline(w, h));
    properties["no_collision"] = zr_PropertyValue(false);
    properties["polygon.texture.fill"] = zr_PropertyValue(textureName);
    properties["polygon.texture.top"] = edge(top, "ground_top.png");
    properties["polygon.texture.bottom"] = edge(bottom, "ground_bottom.png");
    properties["polygon.texture.left"] = edge(left, "ground_left.png");
    properties["polygon.texture.right"] = edge(right, "ground_right.png");
    polygon = zr_EntityFactory::instance->create("zr_polygon", properties);
    polygonId = polygon->id;
    zr_EntityManager::instance->getRoot()->addChild(polygon);
}

Box::~Box() {
    // The pointer is only tested, not followed, since the scene tree may have destroyed the entity
    // first.
    if (polygon) {
        deleteEngineEntity(polygonId);
    }
    polygon = nullptr;
}

void Box::draw() {}

bool Box::reactsToTouch() const {
    // Compares the exact dynamic type, so a derived block answers true even if its onCollision is
    // empty.
    return typeid(*this) != typeid(Box);
}
