/*
 * Float aggregates whose components start at zero. Equality compares component by component with
 * no tolerance, so 0.0f matches -0.0f, while a value holding a NaN is unequal even to itself.
 */
#pragma once

// Plain value types of property type ids 6, 7 and 8.
struct zr_Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct zr_Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct zr_Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

constexpr bool operator==(const zr_Vector2& a, const zr_Vector2& b) { return a.x == b.x && a.y == b.y; }
constexpr bool operator==(const zr_Vector3& a, const zr_Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator==(const zr_Vector4& a, const zr_Vector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
