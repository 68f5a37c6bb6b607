/*
 * Gives areas a shape that creatures can touch without being blocked, and lets a switch remove
 * them.
 */
#include "objects/area.h"

#include <cstdlib>
#include <memory>

#include "collision/collision_box.h"

Area::Area(const std::string& areaKind, std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h)
    : SpineEntity(areaKind, "", 1, 0, 0, 32, 32, 1.0, 50.0) {
    kind = areaKind;
    setPosition(px, py);
    setSize(w - 64, h);
    solid = false;
    // A given width of 200 makes a box 136 wide; a width of 40 makes one 24 wide.
    setBody(std::make_unique<CollisionBox>(0, 0, std::abs(w - 64), h, Vector2d()));
    // The replacement box was built at (0, 0) and has to be moved to the area's place.
    setPosition(px, py);
}

Area::Area(const std::string& areaKind, std::int32_t px, std::int32_t py)
    : SpineEntity(areaKind, "", 1, 0, 0, 32, 32, 1.0, 50.0) {
    kind = areaKind;
    solid = false;
    setSize(32, 32);
    setPosition(px, py);
}

void Area::step() {}

void Area::draw() {}

void Area::trigger(std::int32_t /*value*/) {
    removeFlag = true;
}
