/*
 * Turns the entity's outline into a single closed Box2D chain. The base class calls
 * createFixtures() once the root body exists; the points are converted to metres, reduced to a
 * usable loop by zr_ShapeCheck and attached through addFixture(). An outline that yields no loop
 * is logged and leaves the body without a fixture.
 */
#include "zr_collision/src/components/zr_collision_chain_component.h"

#include "zr_collision/src/components/zr_property_access.h"
#include "zr_collision/src/zr_collision.h"
#include "zr_collision/src/zr_shape_check.h"
#include "zr_entity/src/zr_entity.h"
#include "zr_log/zr_log.h"

namespace {
constexpr const char* tag = "ZR_COLLISION";
constexpr zr_FixtureDefaults chainDefaults{1.0, 0.0, 1.0, false};
} // namespace

std::string zr_CollisionChainComponent::getType() {
    return "zr_CollisionChainComponent";
}

void zr_CollisionChainComponent::init() {
    // Set before the base init(), whose own defaults (0xFFFF and 1) would otherwise be created
    // first. 0xFFFD lacks only the bit of category 2, so 2 & 0xFFFD is 0 between two chains.
    zr_PropertyAccess::number<std::uint32_t>(*entity, "collision_mask", 0xFFFD);
    zr_PropertyAccess::number<std::uint32_t>(*entity, "collision_category", 2);
    zr_CollisionComponent::init();
}

void zr_CollisionChainComponent::createFixtures() {
    if (!getBody()) {
        return;
    }
    const zr_Vector2List& vertices = *entity->bindProperty("vertices", zr_Vector2List{});
    const float ppm = zr_Collision::currentPixelPerMeter();
    std::vector<b2Vec2> points;
    points.reserve(vertices.size());
    for (const zr_Vector2& vertex : vertices) {
        points.emplace_back(vertex.x / ppm, vertex.y / ppm);
    }
    std::string problem;
    const std::vector<b2Vec2> loop = zr_ShapeCheck::chainLoop(points, problem);
    if (loop.empty()) {
        ZR_LOG(3, tag, "Skipping chain of entity '%s': %s.", entity->getType().c_str(), problem.c_str());
        return;
    }
    if (loop.size() != points.size()) {
        ZR_LOG(3, tag, "Chain of entity '%s': dropped %zu points too close to their neighbour.",
               entity->getType().c_str(), points.size() - loop.size());
    }
    b2ChainShape shape;
    // CreateLoop joins the last point to the first itself and copies the points, so the local
    // vector may go afterwards.
    shape.CreateLoop(loop.data(), static_cast<std::int32_t>(loop.size()));
    addFixture(fixtureDefinition(chainDefaults), shape, newFixtureData("chain"));
}
