#pragma once
// Plain value types shared by the whole UI kit.
#include <cstdint>
#include <string>

namespace zrui {

using String = std::string;

// Opaque handle of a texture made by the RenderInterface; 0 means none.
using TextureHandle = std::uintptr_t;
// Opaque handle of an open file of the FileInterface; 0 means none.
using FileHandle = std::uintptr_t;

struct Vector2i {
    int x = 0;
    int y = 0;
    bool operator==(const Vector2i&) const = default;
};

struct Vector2f {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Vector2f&) const = default;
    Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }
    Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }
};

// 8-bit RGBA colour.
struct Colourb {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    std::uint8_t alpha = 255;
};

// One vertex handed to RenderInterface::RenderGeometry. Positions are in context
// units (top-left origin, y down) before the call's translation is added.
struct Vertex {
    Vector2f position;
    Colourb colour;
    Vector2f tex_coord;
};

} // namespace zrui
