#pragma once

#include <cstdint>
#include <string>

#include "object/entity.h"
#include "zr_property/zr_property_value.h"

class zr_Entity;

// The roughened outline of a ground block of that size, relative to its
// top-left corner (y downward): the bottom edge right to left, then the top edge
// left to right. Every point takes one draw of the program-wide generator.
zr_Vector2List createGroundOutline(std::int32_t width, std::int32_t height);

// Ground: a block that creatures stand on. The game's own shape is a box; an
// engine "zr_polygon" entity draws it with a roughened outline and carries its
// static physics body (category 0x8000).
class Box : public Entity {
public:
    // Sizes that are no multiple of 32 grow to the next one. With buildPolygon
    // false only the object and its shape are made (derived classes build their own).
    Box(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool left, bool top, bool right,
        bool bottom, bool buildPolygon, const std::string& texture);
    // Hands the polygon entity to the engine for deletion (message 20000).
    ~Box() override;

    // Nothing: the engine draws the polygon.
    void draw() override;
    // Plain ground does nothing when touched (the physics body carries the
    // creatures); the blocks derived from it may.
    bool reactsToTouch() const override;

    // The ground size a side length is drawn with: a multiple of 32 stays, any
    // other length grows by 32.
    static std::int32_t tileSize(std::int32_t length);

    // Fill image of the polygon.
    std::string textureName;
    // The ground's "zr_polygon" entity, owned by the scene tree; null when none was built.
    zr_Entity* polygon = nullptr;
    // Recorded from the map element; nothing reads it.
    bool invisible = false;

protected:
    // Builds a ground polygon at (x, y) with the outline of that size and the
    // fill image, stores it in polygon and attaches it under the scene root.
    void attachPolygon(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, bool left, bool top,
                       bool right, bool bottom);

    // The polygon entity's id, so that deletion is asked for by id even after
    // the scene tree has gone.
    std::uint32_t polygonId = 0;
};
