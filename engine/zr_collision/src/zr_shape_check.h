#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

// Debian's Box2D keeps its asserts, which abort the process on shapes it cannot
// handle; shapes are checked here, in metres, before Box2D sees them.
namespace zr_ShapeCheck {

// The farthest a shape's point may lie from its body's origin, in metres, and the
// largest circle radius. Box2D's mass and hull arithmetic in single precision
// takes coordinates to the fourth power, which overflows long before the float
// range ends; no level comes near this.
inline constexpr float kLargestCoordinate = 1.0e6f;

// Both coordinates are finite.
bool finite(const b2Vec2& point);

// Points of a closed chain made ready for b2ChainShape::CreateLoop: a point
// closer than Box2D's linear slop to the point kept before it (the last one also
// to the first) is dropped, and the loop is turned counter-clockwise in Box2D's
// frame, the winding whose one-sided edges collide from outside. Empty, with the
// reason in problem, when a point is not finite or lies beyond kLargestCoordinate,
// or fewer than 3 points remain.
std::vector<b2Vec2> chainLoop(const std::vector<b2Vec2>& points, std::string& problem);

// Whether b2PolygonShape::Set takes the points: 3 to b2_maxPolygonVertices
// finite points within kLargestCoordinate, at least 3 of them apart by Box2D's
// weld distance, spanning an area clearly above zero. Otherwise false with the
// reason in problem.
bool polygon(const b2Vec2* points, int count, std::string& problem);

// Whether a circle of the radius is one Box2D handles: finite, above zero and
// within kLargestCoordinate. Otherwise false with the reason in problem.
bool circle(float radius, std::string& problem);

} // namespace zr_ShapeCheck
