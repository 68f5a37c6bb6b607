#pragma once

#include "zr_property/zr_vector.h"

#include <array>
#include <cstdint>

struct zr_GfxResource;

// One triangle of a polygon border or corner, relative to the polygon's position.
struct zr_PolygonPiece {
    std::array<zr_Vector2, 3> points{};
    // Per point: 0 on the band's side of smaller y (top and bottom borders) or
    // smaller x (left and right borders), 1 on the other; the image's
    // thickness is spanned once between them.
    std::array<std::uint8_t, 3> side{};
    const zr_GfxResource* image = nullptr;
    bool alongX = true; // a top or bottom border: the image repeats along x
};
