#pragma once

#include <box2d/box2d.h>

// Box2D's debug drawing through the renderer's debug lines, metres turned into
// scene units by the physics module's "pixel_per_meter". Outlines and segments
// are drawn; circles, points and transforms are not.
class zr_B2DebugDraw : public b2Draw {
public:
    // Draws shapes and broad-phase pairs.
    zr_B2DebugDraw();

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis, const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform& xf) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& color) override;
};
