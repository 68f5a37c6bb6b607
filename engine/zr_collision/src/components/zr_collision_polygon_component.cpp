/*
 * Covers an arbitrary outline with triangle fixtures, since a Box2D polygon must be convex and has
 * few vertices. createFixtures() runs when the base reports the body as created, triangulates in
 * scene units and converts each corner to metres. A triangle that fails the shape check is
 * skipped, and the others are still added.
 */
#include "zr_collision/src/components/zr_collision_polygon_component.h"

#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"

#include <zrtri/triangulate.h>

namespace {
constexpr const char* tag = "ZR_COLLISION";
constexpr zr_FixtureDefaults polygonDefaults{0.5, 0.0, 10.0, false};
} // namespace

std::string zr_CollisionPolygonComponent::getType() {
    return "zr_CollisionPolygonComponent";
}

void zr_CollisionPolygonComponent::init() {
    zr_CollisionComponent::init();
    // Only a warning: the outline may still be set before the body is created. If it is not,
    // createFixtures() binds an empty list and stops at the vertex count.
    if (!entity->hasProperty("vertices")) {
        ZR_LOG(3, tag, "Missing property 'vertices'.");
    }
}

void zr_CollisionPolygonComponent::createFixtures() {
    ZR_LOG(6, tag, "Creating collision gemoetry from vertice data.");
    if (!getBody()) {
        return;
    }
    const zr_Vector2List& vertices = *entity->bindProperty("vertices", zr_Vector2List{});
    if (vertices.size() < 3) {
        ZR_LOG(3, tag, "Not enough vertices. Only got '%d'", static_cast<int>(vertices.size()));
        return;
    }
    const b2FixtureDef definition = fixtureDefinition(polygonDefaults);
    std::vector<zrtri::Point> outline;
    outline.reserve(vertices.size());
    for (const zr_Vector2& vertex : vertices) {
        outline.push_back({vertex.x, vertex.y});
    }
    const float ppm = zr_Collision::currentPixelPerMeter();
    // An outline of n corners cut without extra points gives n - 2 triangles, so an L shape with 6
    // corners becomes 4 fixtures.
    for (const zrtri::Triangle& triangle : zrtri::triangulate(outline)) {
        b2Vec2 points[3];
        for (int i = 0; i < 3; ++i) {
            points[i].Set(static_cast<float>(triangle.points[i].x) / ppm, static_cast<float>(triangle.points[i].y) / ppm);
        }
        std::string problem;
        if (!zr_ShapeCheck::polygon(points, 3, problem)) {
            ZR_LOG(3, tag, "Skipping a triangle of entity '%s': %s.", entity->getType().c_str(), problem.c_str());
            continue;
        }
        b2PolygonShape shape;
        shape.Set(points, 3);
        // Every fixture gets a record of its own, because addFixture() frees the one it was given
        // when Box2D refuses.
        addFixture(definition, shape, newFixtureData("polygon"));
    }
}
