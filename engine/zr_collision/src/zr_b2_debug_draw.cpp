/*
 * Turns Box2D's debug callbacks into the renderer's debug lines and circles. Polygons and segments
 * go through drawLines and both circle callbacks through drawCircle, and each helper scales metres
 * to scene units. The colours Box2D passes are ignored, so its marking of sleeping or static
 * bodies does not show. Without a renderer nothing is drawn.
 */
#include "zr_collision/src/zr_b2_debug_draw.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_render/zr_render.h"

#include <vector>

namespace {

constexpr std::uint32_t outlineColour = 0x9999FF99u;
constexpr std::uint32_t solidColour = 0x777777FFu;

// The points in scene units, the first again at the end when closed, between
// two flushes so that the lines lie over what was batched before.
void drawLines(const b2Vec2* vertices, int32 count, bool closed, std::uint32_t colour) {
    zr_Render* render = zr_Render::instance;
    if (!render || count <= 0) {
        return;
    }
    // Goes through zr_Collision::instance, which has to be set while drawing.
    const float ppm = zr_Collision::currentPixelPerMeter();
    std::vector<zr_Vector2> points;
    points.reserve(static_cast<std::size_t>(count) + 1);
    for (int32 i = 0; i < count; ++i) {
        points.push_back({vertices[i].x * ppm, vertices[i].y * ppm});
    }
    if (closed) {
        // A triangle's 3 points become 4, which draws its last edge.
        points.push_back(points.front());
    }
    render->flush(1.0f, 1.0f);
    render->drawDebugLines(points, colour);
    render->flush(1.0f, 1.0f);
}

// The radius is in metres too: 0.5 m at 200 units per metre becomes 100 units.
void drawCircle(const b2Vec2& center, float radius) {
    zr_Render* render = zr_Render::instance;
    if (!render) {
        return;
    }
    const float ppm = zr_Collision::currentPixelPerMeter();
    render->flush(1.0f, 1.0f);
    render->drawDebugCircle(center.x * ppm, center.y * ppm, 50.0f, radius * ppm, solidColour);
    render->flush(1.0f, 1.0f);
}

} // namespace

zr_B2DebugDraw::zr_B2DebugDraw() {
    SetFlags(e_shapeBit | e_pairBit);
}

void zr_B2DebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color&) {
    drawLines(vertices, vertexCount, true, outlineColour);
}

void zr_B2DebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color&) {
    drawLines(vertices, vertexCount, true, solidColour);
}

void zr_B2DebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color&) {
    drawCircle(center, radius);
}

void zr_B2DebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&, const b2Color&) {
    drawCircle(center, radius);
}

void zr_B2DebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color&) {
    const b2Vec2 points[] = {p1, p2};
    drawLines(points, 2, false, outlineColour);
}

// b2Draw declares this pure virtual, so it needs a body even with nothing to draw.
void zr_B2DebugDraw::DrawTransform(const b2Transform&) {}

void zr_B2DebugDraw::DrawPoint(const b2Vec2&, float, const b2Color&) {}
