/*
 * Runs triangulate over fixed, random and extremely scaled outlines and checks either the
 * resulting tiling or the logged refusal. Two checkers carry most of the work: one measures shape
 * and Delaunay quality in doubles and suits ordinary coordinate sizes, the other compares areas in
 * integers and works at any scale. The log sink and the predicate arithmetic are settings that
 * outlast a single call, so a capture object and a test fixture put them back when they are
 * destroyed.
 */
#include <zrtri/log.h>
#include <zrtri/predicate_arithmetic.h>
#include <zrtri/triangulate.h>

#include "exact_reference.h"
#include "outlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zrtri {
namespace {

using test::comb;
using test::groundOutline;
using test::noisyStar;

// Twice the signed area of a, b, c, positive when they run counter-clockwise: (0,0), (10,0),
// (0,10) gives 10 * 10 - 0 * 0 = 100. It rounds and can overflow, so it suits only outlines of
// moderate size.
double cross(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Shoelace sum over the edges, with the modulo closing the last point to the first. The absolute
// value makes the winding irrelevant: the 100 x 100 square sums to 20000 or -20000 and gives 10000
// either way.
double polygonArea(const std::vector<Point>& outline)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % outline.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::abs(sum) / 2.0;
}

// Even-odd test: counts the edges that a ray from p towards larger x passes through, flipping the
// answer at each. An empty outline returns false, because the loop condition fails before the
// wrapped value of j is used.
bool insidePolygon(const std::vector<Point>& outline, const Point& p)
{
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Point& a = outline[i];
        const Point& b = outline[j];
        // The first condition holds only when the edge's ends lie on different sides of p's
        // height. It therefore skips horizontal edges and keeps the division by b.y - a.y from
        // dividing by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// True only when each segment's ends lie strictly on opposite sides of the other segment. A shared
// end or a mere touch makes one sign 0 and the product 0, so triangle edges that coincide with
// outline edges or meet them at a corner do not count.
bool properlyCross(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const auto sign = [](double v) { return (v > 0) - (v < 0); };
    return sign(cross(a, b, c)) * sign(cross(a, b, d)) < 0 && sign(cross(c, d, a)) * sign(cross(c, d, b)) < 0;
}

// Checks that the triangles tile the outline exactly with its own points and that every inner
// edge is locally Delaunay.
void expectExactTiling(const std::vector<Point>& outline, const std::vector<Triangle>& triangles)
{
    const double area = polygonArea(outline);
    double sum = 0.0;
    for (const Triangle& t : triangles) {
        const auto& [a, b, c] = t.points;
        const double twice = cross(a, b, c);
        const double longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                         std::hypot(a.x - c.x, a.y - c.y)});
        // Twice the area over the squared longest side equals the triangle's height over that
        // side, a ratio that does not depend on scale. Corners (0,0), (10,0), (0,10) give 100 /
        // 200 = 0.5; a clockwise triangle gives a negative ratio and fails as well.
        EXPECT_GT(twice / (longest * longest), 1e-6) << "near-zero or clockwise triangle";
        sum += twice / 2.0;
        for (const Point& p : t.points) {
            EXPECT_NE(std::find(outline.begin(), outline.end(), p), outline.end()) << "point not from the outline";
        }
        // The centroid lies strictly inside its triangle, away from the outline's own edges, where
        // the even-odd test could go either way.
        const Point centroid{(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
        EXPECT_TRUE(insidePolygon(outline, centroid)) << "triangle outside the polygon";
        for (int k = 0; k < 3; ++k) {
            const Point& p = t.points[static_cast<std::size_t>(k)];
            const Point& q = t.points[static_cast<std::size_t>((k + 1) % 3)];
            for (std::size_t i = 0; i < outline.size(); ++i) {
                EXPECT_FALSE(properlyCross(p, q, outline[i], outline[(i + 1) % outline.size()]))
                    << "triangle edge crosses the outline";
            }
        }
    }
    // A gap or an overlap on its own would shift the sum. The tolerance is relative to the area
    // because rounding error grows with the coordinates.
    EXPECT_NEAR(sum, area, 1e-9 * area);

    // Constrained Delaunay: across every inner edge, the far point is not inside the circle.
    std::map<std::pair<double, double>, int> ids;
    // Numbers the points so that edges can be keyed by integer pairs. A repeated point keeps its
    // first number, as emplace does not overwrite.
    for (const Point& p : outline) {
        ids.emplace(std::pair{p.x, p.y}, static_cast<int>(ids.size()));
    }
    // Maps each directed edge to the third corner of the triangle that runs along it.
    // Counter-clockwise neighbours run along their shared edge in opposite directions, so both
    // sides get an entry of their own.
    std::map<std::pair<int, int>, Point> farPointOfEdge;
    for (const Triangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const Point& p = t.points[static_cast<std::size_t>(k)];
            const Point& q = t.points[static_cast<std::size_t>((k + 1) % 3)];
            const Point& r = t.points[static_cast<std::size_t>((k + 2) % 3)];
            farPointOfEdge[{ids[{p.x, p.y}], ids[{q.x, q.y}]}] = r;
        }
    }
    for (const Triangle& t : triangles) {
        const auto& [a, b, c] = t.points;
        for (int k = 0; k < 3; ++k) {
            const Point& p = t.points[static_cast<std::size_t>(k)];
            const Point& q = t.points[static_cast<std::size_t>((k + 1) % 3)];
            // Looking up q to p, the reverse of this triangle's p to q, finds the neighbour's far
            // corner.
            const auto other = farPointOfEdge.find({ids[{q.x, q.y}], ids[{p.x, p.y}]});
            // With no neighbour the edge belongs to the outline. It is fixed by the input, so the
            // Delaunay condition does not apply to it.
            if (other == farPointOfEdge.end()) {
                continue;
            }
            const Point& d = other->second;
            const double adx = a.x - d.x, ady = a.y - d.y, bdx = b.x - d.x, bdy = b.y - d.y, cdx = c.x - d.x,
                         cdy = c.y - d.y;
            // Positive when d lies inside the circle through the counter-clockwise a, b, c, and
            // zero when it lies on it. For a (0,0), b (1,0), c (0,1), d (1,1) the three terms are
            // -2, 1 and 1, which sum to 0.
            const double det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                               (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                               (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
            // The determinant is of fourth degree in the differences, so the tolerance scales with
            // the fourth power of the largest one. Co-circular corners may round to slightly above
            // zero and must still pass.
            const double scale = std::pow(std::max({std::abs(adx), std::abs(ady), std::abs(bdx), std::abs(bdy),
                                                    std::abs(cdx), std::abs(cdy)}),
                                          4);
            EXPECT_LE(det, 1e-9 * scale) << "inner edge fails the in-circle test";
        }
    }
}

// A 41-point outline on the integer lattice: long collinear runs on every side and five
// teeth with slanted sides hanging from the top, whose corners are co-circular.
std::vector<Point> latticeOutline()
{
    // Walks counter-clockwise: 11 points along the bottom, 5 up the right, 20 along the toothed
    // top and 5 down the left. Each run starts or stops short of the corner its neighbour already
    // added, so no point appears twice.
    std::vector<Point> points;
    for (int x = 0; x <= 40; x += 4) {
        points.push_back({double(x), 0});
    }
    for (int y = 2; y <= 10; y += 2) {
        points.push_back({40, double(y)});
    }
    // Four points a tooth: x = 38 gives (38,10), (37,4), (35,4), (34,10), and the next tooth
    // starts at 30.
    for (int x = 38; x > 0; x -= 8) {
        points.push_back({double(x), 10});
        points.push_back({double(x - 1), 4});
        points.push_back({double(x - 3), 4});
        points.push_back({double(x - 4), 10});
    }
    for (int y = 10; y > 0; y -= 2) {
        points.push_back({0, double(y)});
    }
    return points;
}

// The outline through the given lattice corners with every lattice point on its edges: long
// collinear runs along slanted edges.
std::vector<Point> withLatticePointsOnEdges(const std::vector<Point>& corners)
{
    // The corners must have integer coordinates, since the casts below would cut off fractions.
    std::vector<Point> points;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        const auto dx = static_cast<int>(b.x - a.x);
        const auto dy = static_cast<int>(b.y - a.y);
        // The greatest common divisor is the number of equal lattice steps along the edge, so the
        // divisions below leave no remainder. From (18,32) to (-24,42) the deltas are -42 and 10
        // and the divisor is 2, which yields (18,32) and (-3,37); the end corner is left to the
        // next edge.
        const int steps = std::gcd(std::abs(dx), std::abs(dy));
        for (int k = 0; k < steps; ++k) {
            points.push_back({a.x + dx / steps * k, a.y + dy / steps * k});
        }
    }
    return points;
}

// Lattice outlines that plain rounded predicates could not cut at some scales (x 0.01 and
// x 0.02, x 1e6 + 1234.57, x 1e-150, x 1e-6).
std::vector<std::vector<Point>> latticeStars()
{
    return {
        withLatticePointsOnEdges({{65, 0}, {18, 32}, {-24, 42}, {-55, 0}, {-26, -46}, {34, -58}}),
        withLatticePointsOnEdges({{95, 0}, {70, 88}, {-29, 125}, {-44, 21}, {-129, -62}, {-15, -68}, {28, -35}}),
        withLatticePointsOnEdges(
            {{182, 0}, {75, 94}, {-47, 207}, {-133, 64}, {-143, -69}, {-25, -110}, {156, -195}, {180, -15}}),
        withLatticePointsOnEdges(
            {{317, 0}, {336, 336}, {0, 358}, {-229, 229}, {-200, 0}, {-190, -190}, {0, -487}, {310, -310}}),
    };
}

// Scales first, then shifts x up and y down by the offset: (1,2) at 0.01 with 1234.57 lands near
// (1234.58, -1234.55). The rounding in both steps is wanted, as it nudges collinear and
// co-circular points slightly off.
std::vector<Point> scaled(const std::vector<Point>& outline, double scale, double offset)
{
    std::vector<Point> points;
    for (const Point& p : outline) {
        points.push_back({p.x * scale + offset, p.y * scale - offset});
    }
    return points;
}

// A star of integer points (rounding can make neighbours equal; those are dropped).
std::vector<Point> roundedStar(int n, double r, std::uint32_t seed)
{
    std::vector<Point> outline;
    for (const Point& p : noisyStar(n, r, seed)) {
        const Point rounded{std::round(p.x), std::round(p.y)};
        // Only a point equal to the one just before it is dropped. Points that coincide further
        // apart stay, so the result may still touch itself.
        if (outline.empty() || !(outline.back() == rounded)) {
            outline.push_back(rounded);
        }
    }
    // The ends are neighbours too, since the outline closes on itself. The size check leaves one
    // point standing if all of them rounded to the same place.
    while (outline.size() > 1 && outline.back() == outline.front()) {
        outline.pop_back();
    }
    return outline;
}

// Exact checks that hold at any scale: n - 2 counter-clockwise triangles of outline points
// whose areas add up to the outline's, all in integer arithmetic.
void expectExactAreas(const std::vector<Point>& outline, const std::vector<Triangle>& triangles)
{
    // Stops here on a wrong count, before the areas are compared. The outline needs at least two
    // points, or the unsigned subtraction would wrap.
    ASSERT_EQ(triangles.size(), outline.size() - 2);
    test::Integer outlineArea = 0;
    // Adds the signed areas of a fan from the first point. On a concave outline some fan triangles
    // are negative and cancel what the others cover outside the shape, so no convexity is needed.
    for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
        outlineArea += test::twiceArea(outline[0], outline[i], outline[i + 1]);
    }
    test::Integer sum = 0;
    for (const Triangle& t : triangles) {
        const test::Integer area = test::twiceArea(t.points[0], t.points[1], t.points[2]);
        EXPECT_GT(area, 0) << "flat or clockwise triangle";
        sum += area;
        for (const Point& p : t.points) {
            EXPECT_NE(std::find(outline.begin(), outline.end(), p), outline.end()) << "point not from the outline";
        }
    }
    // The sum of a clockwise outline is negative while the triangles are counter-clockwise, hence
    // the absolute value. There is no tolerance, because both sides are integers.
    EXPECT_EQ(sum, abs(outlineArea));
}

// Collects the log lines written while it is alive. The sink holds a pointer to this object, so it
// must stay where it was built, and captures must not be nested: destroying the inner one would
// also cut off the outer one.
class CapturedLog {
public:
    CapturedLog()
    {
        // Each line is copied into a string of its own, as the view may not outlive the call.
        setLogSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Replaces the sink before lines goes away. The last test in the file relies on this bringing
    // back output to standard error.
    ~CapturedLog() { setLogSink({}); }
    std::vector<std::string> lines;
};

struct OutlineCase {
    std::string name;
    std::vector<Point> outline;
    // Counted after repeated neighbours and a closing duplicate are dropped.
    std::size_t triangles; // 0 for outlines that are refused
    std::string logged;    // part of the refusal line

    // Lets the test framework print a failing case by name instead of dumping its raw bytes.
    friend void PrintTo(const OutlineCase& c, std::ostream* out) { *out << c.name; }
};

// Takes its argument by value, so the caller's outline keeps its order.
std::vector<Point> reversed(std::vector<Point> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

std::vector<OutlineCase> outlineCases()
{
    const std::vector<Point> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    std::vector<OutlineCase> cases{
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, 1, ""},
        {"square_counter_clockwise", square, 2, ""},
        {"square_clockwise", reversed(square), 2, ""},
        {"concave_l", {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}, 4, ""},
        {"comb", comb(8), comb(8).size() - 2, ""},
        {"duplicates_and_closing_point",
         {{0, 0}, {0, 0}, {100, 0}, {100, 100}, {100, 100}, {100, 100}, {0, 100}, {0, 0}, {0, 0}},
         2,
         ""},
        {"collinear_points_on_every_side",
         {{0, 0}, {50, 0}, {100, 0}, {100, 25}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}},
         7,
         ""},
        {"long_collinear_run", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {25, 5}}, 5, ""},
        {"two_points", {{0, 0}, {10, 10}}, 0, "2 distinct points"},
        {"one_point_repeated", {{3, 3}, {3, 3}, {3, 3}}, 0, "1 distinct points"},
        {"empty", {}, 0, "0 distinct points"},
        {"all_collinear", {{0, 0}, {5, 5}, {10, 10}, {2, 2}}, 0, "no area"},
        {"bow_tie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, 0, "crosses"},
        {"touching_at_a_point", {{0, 0}, {100, 0}, {50, 50}, {100, 100}, {0, 100}, {50, 50}}, 0, "crosses"},
        {"edge_folding_back", {{0, 0}, {100, 0}, {100, 100}, {100, 50}, {0, 100}}, 0, "crosses"},
        {"vertex_on_another_edge", {{0, 0}, {100, 0}, {100, 100}, {50, 0}, {0, 100}}, 0, "crosses"},
        {"edge_folding_back_at_1e_minus_300",
         {{0, 0}, {1e-300, 0}, {1e-300, 1e-300}, {1e-300, 5e-301}, {0, 1e-300}},
         0,
         "crosses"},
        {"not_finite", {{0, 0}, {10, 0}, {0, std::numeric_limits<double>::quiet_NaN()}}, 0, "finite"},
        {"differences_overflow", {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}}, 0,
         "coordinates too large"},
    };
    for (const std::uint32_t seed : {0u, 1u, 42u, 4711u}) {
        for (const int width : {128, 200, 600, 1500}) {
            std::vector<Point> outline = groundOutline(seed, width, 130);
            // Read before the outline is moved into the case below. Width 600 gives 4 points along
            // the bottom and 4 along the top, hence 8 - 2 = 6 triangles.
            const std::size_t n = outline.size();
            cases.push_back({"ground_seed" + std::to_string(seed) + "_width" + std::to_string(width), std::move(outline),
                             n - 2, ""});
        }
        // With width 0 the generator still emits four points, all at x = 0, so they enclose
        // nothing.
        cases.push_back({"ground_seed" + std::to_string(seed) + "_width0", groundOutline(seed, 0, 130), 0, "no area"});
    }
    return cases;
}

class TriangulateTable : public testing::TestWithParam<OutlineCase> {};

TEST_P(TriangulateTable, TilesSimpleOutlinesAndRefusesOthersWithOneLogLine)
{
    const OutlineCase& c = GetParam();
    CapturedLog log;
    const std::vector<Triangle> triangles = triangulate(c.outline);
    ASSERT_EQ(triangles.size(), c.triangles);
    if (c.triangles == 0) {
        // A refusal must be logged exactly once, neither silently nor repeatedly.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
        return;
    }
    EXPECT_TRUE(log.lines.empty());
    // Reduces the input to the points a triangulation can use, as repeats add no triangles. The
    // case with duplicates goes from 9 points to 4, which makes 2 triangles.
    std::vector<Point> distinct;
    for (const Point& p : c.outline) {
        if (distinct.empty() || !(distinct.back() == p)) {
            distinct.push_back(p);
        }
    }
    // Needs no check for running empty: only accepted outlines get this far, and they have at
    // least three different points.
    while (distinct.back() == distinct.front()) {
        distinct.pop_back();
    }
    EXPECT_EQ(triangles.size(), distinct.size() - 2);
    expectExactTiling(distinct, triangles);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Outlines, TriangulateTable, testing::ValuesIn(outlineCases()),
                         [](const testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

TEST(Triangulate, RandomOutlinesOnACoarseGridAreTiledExactly)
{
    // Integer points on a coarse grid make many collinear and co-circular points.
    CapturedLog log;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        // Between 5 and 44 points with radii from 3.6 to 12, small enough that rounding to
        // integers often changes the shape.
        const std::vector<Point> outline = roundedStar(5 + static_cast<int>(seed % 40), 12.0, seed);
        // One capture serves all seeds, so lines from an earlier refusal must not count towards
        // this one.
        log.lines.clear();
        const std::vector<Triangle> triangles = triangulate(outline);
        if (triangles.empty()) {
            // Rounding can make a star touch itself; then the refusal must be the crossing one.
            ASSERT_EQ(log.lines.size(), 1u) << "seed " << seed;
            EXPECT_NE(log.lines[0].find("crosses"), std::string::npos) << "seed " << seed << ": " << log.lines[0];
            continue;
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(triangles.size(), outline.size() - 2);
        expectExactTiling(outline, triangles);
    }
}

TEST(Triangulate, LargeNoisyStarIsTiledExactly)
{
    const std::vector<Point> outline = noisyStar(2000, 1000.0, 7);
    const std::vector<Triangle> triangles = triangulate(outline);
    // Stops before the costly tiling check, which compares every triangle edge with every outline
    // edge.
    ASSERT_EQ(triangles.size(), 1998u);
    expectExactTiling(outline, triangles);
}

TEST(Triangulate, ConvexOutlineAvoidsSlivers)
{
    // An ear-cut fan of a flat ellipse has needle triangles; the flips must remove them, so
    // the smallest angle stays near that of the best triangulation.
    std::vector<Point> outline;
    for (int i = 0; i < 40; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / 40;
        outline.push_back({100.0 * std::cos(angle), 10.0 * std::sin(angle)});
    }
    const std::vector<Triangle> triangles = triangulate(outline);
    ASSERT_EQ(triangles.size(), 38u);
    expectExactTiling(outline, triangles);
    // Starts at 180 degrees, which no corner of a real triangle reaches, so the first angle
    // replaces it.
    double smallest = 180.0;
    for (const Triangle& t : triangles) {
        for (int k = 0; k < 3; ++k) {
            const Point& a = t.points[static_cast<std::size_t>(k)];
            const Point& b = t.points[static_cast<std::size_t>((k + 1) % 3)];
            const Point& c = t.points[static_cast<std::size_t>((k + 2) % 3)];
            const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
            // The angle at corner a, from the dot product of its two edges over their lengths. As
            // k advances, each corner takes its turn as a.
            const double angle = std::acos((ux * vx + uy * vy) / std::hypot(ux, uy) / std::hypot(vx, vy));
            smallest = std::min(smallest, angle * 180.0 / std::numbers::pi);
        }
    }
    EXPECT_GT(smallest, 2.0);
}

TEST(Triangulate, ExtremeAspectRatiosAreCutWithoutOverflow)
{
    // The outline's own sliver shape is kept, so only the cut itself is checked.
    const std::vector<std::vector<Point>> outlines{
        {{0, 0}, {1e6, 0}, {0, 1e-12}},
        {{0, 0}, {1e-12, 0}, {0, 1e6}},
        {{0, 0}, {1e300, 0}, {1e300, 1e-300}, {0, 1e-300}},
    };
    for (const std::vector<Point>& outline : outlines) {
        CapturedLog log;
        const std::vector<Triangle> triangles = triangulate(outline);
        // The tiling check would reject these shapes: the first triangle's height over its longest
        // side is about 1e-12 / 1e6 = 1e-18, far below the 1e-6 it demands.
        EXPECT_EQ(triangles.size(), outline.size() - 2) << outline[1].x << " x " << outline[2].y;
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST(Triangulate, OutlinesNearTheEndsOfTheDoubleRangeAreTiledLikeTheirUnitSizeCopies)
{
    // Powers of two scale exactly, so the scaled-back triangles must tile the unit outline.
    const std::vector<Point> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // 0.375 is three eighths, so it has an exact binary form and survives scaling unchanged.
    const std::vector<Point> ell{{0, 0}, {1, 0}, {1, 0.375}, {0.375, 0.375}, {0.375, 1}, {0, 1}};
    for (const std::vector<Point>& unit : {square, reversed(square), ell}) {
        // Coordinates fit a double at all four exponents, but their products do not: 2^1330 is
        // beyond the largest double and 2^-1330 below the smallest.
        for (const int exponent : {665, -665, 1000, -1000}) { // 2^665 is about 1e200
            SCOPED_TRACE("2^" + std::to_string(exponent) + " x " + std::to_string(unit.size()) + " points");
            std::vector<Point> outline;
            for (const Point& p : unit) {
                outline.push_back({std::ldexp(p.x, exponent), std::ldexp(p.y, exponent)});
            }
            CapturedLog log;
            std::vector<Triangle> triangles = triangulate(outline);
            EXPECT_TRUE(log.lines.empty()) << (log.lines.empty() ? "" : log.lines[0]);
            ASSERT_EQ(triangles.size(), unit.size() - 2);
            for (Triangle& t : triangles) {
                for (Point& p : t.points) {
                    // Undoes the scaling without rounding, so the corners compare equal to the
                    // unit outline's points, as the tiling check requires.
                    p = {std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent)};
                }
            }
            expectExactTiling(unit, triangles);
        }
    }
}

TEST(Triangulate, OutlinesAreCutAtEveryScaleAndOffset)
{
    std::vector<std::pair<std::string, std::vector<Point>>> outlines{
        {"lattice", latticeOutline()},
        {"comb", comb(8)},
        {"rounded_star", roundedStar(40, 12.0, 5)},
        {"noisy_star", noisyStar(200, 1.0, 3)},
    };
    for (std::vector<Point>& star : latticeStars()) {
        // Four outlines are already listed, so size() - 3 numbers the stars from 1.
        outlines.emplace_back("lattice_star_" + std::to_string(outlines.size() - 3), std::move(star));
    }
    std::vector<std::pair<double, double>> placements;
    // Thirteen powers of ten with two offsets each make 26 placements, and the extreme scales
    // below bring them to 30.
    for (int power = -6; power <= 6; ++power) {
        for (const double offset : {0.0, 1234.57}) {
            placements.emplace_back(std::pow(10.0, power), offset);
        }
    }
    // No offset here: at 1e-300 adding 1234.57 would collapse every outline to a single point. At
    // 1e300 the largest lattice coordinate, 487, becomes 4.87e302 and still fits.
    for (const double scale : {1e-300, 1e-150, 1e150, 1e300}) {
        placements.emplace_back(scale, 0.0);
    }
    for (const auto& [name, unit] : outlines) {
        for (const auto& [scale, offset] : placements) {
            SCOPED_TRACE(name + " x " + std::to_string(std::log10(scale)) + " + " + std::to_string(offset));
            const std::vector<Point> outline = scaled(unit, scale, offset);
            CapturedLog log;
            const std::vector<Triangle> triangles = triangulate(outline);
            // The message is evaluated only when the check fails, so lines[0] is not touched while
            // the log is empty.
            EXPECT_TRUE(log.lines.empty()) << log.lines[0];
            // Integer areas are used because double products would overflow or vanish at the
            // extreme scales.
            expectExactAreas(outline, triangles);
        }
    }
}

class PredicateArithmeticTest : public testing::Test {
protected:
    // Runs even when an assertion ends the test early, so a chosen arithmetic does not leak into
    // later tests.
    ~PredicateArithmeticTest() override { setPredicateArithmetic(PredicateArithmetic::Adaptive); }

    // The chosen arithmetic stays in force after the call, until the next call or the end of the
    // test.
    static std::vector<Triangle> triangulateWith(PredicateArithmetic arithmetic, const std::vector<Point>& outline)
    {
        setPredicateArithmetic(arithmetic);
        return triangulate(outline);
    }
};

// Strict comparison: the triangles must come in the same order and each must start at the same
// corner. Lists of different length compare unequal.
bool sameTriangles(const std::vector<Triangle>& a, const std::vector<Triangle>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Triangle& s, const Triangle& t) { return s.points == t.points; });
}

TEST_F(PredicateArithmeticTest, TheExactFallbackGivesTheTrianglesOfTheAlwaysExactPath)
{
    const std::vector<Point> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<std::vector<Point>> outlines{comb(300), noisyStar(2000, 1000.0, 7), groundOutline(4711, 256 * 99, 400)};
    // Each scale adds eight outlines, so with the three above and the sliver below there are 52.
    // The offset goes to the stars at 3e-7, 0.01 and 1e6 only; 0x1p-1000 has a logarithm of about
    // -301 and gets none.
    for (const double scale : {1e200, 1e-200, 0x1p-1000, 3e-7, 0.01, 1e6}) {
        for (const std::vector<Point>& unit : {square, comb(20), noisyStar(200, 1.0, 3), latticeOutline()}) {
            outlines.push_back(scaled(unit, scale, 0.0));
        }
        for (const std::vector<Point>& star : latticeStars()) {
            // An offset would swallow the outline at the ends of the range.
            outlines.push_back(scaled(star, scale, std::abs(std::log10(scale)) < 10.0 ? 1234.57 : 0.0));
        }
    }
    // A sliver whose cross products span the double range.
    outlines.push_back({{0, 0}, {1e300, 0}, {1e300, 1e-300}, {0, 1e-300}});
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        SCOPED_TRACE("outline " + std::to_string(k) + " of " + std::to_string(outlines[k].size()) + " points");
        CapturedLog log;
        // Both runs share one capture, so a refusal by either shows up in the log check.
        const std::vector<Triangle> exact = triangulateWith(PredicateArithmetic::Exact, outlines[k]);
        const std::vector<Triangle> adaptive = triangulateWith(PredicateArithmetic::Adaptive, outlines[k]);
        EXPECT_TRUE(log.lines.empty()) << log.lines[0];
        // Needed beside the comparison below, which two empty results would also pass.
        EXPECT_EQ(adaptive.size(), outlines[k].size() - 2);
        EXPECT_TRUE(sameTriangles(adaptive, exact));
    }
}

TEST_F(PredicateArithmeticTest, OnlyTheExactFallbackCutsOutlinesThatRoundingMakesAmbiguous)
{
    // At the ends of the double range the plain products overflow or underflow; scaled by
    // 0.01 the lattice's collinear and co-circular points are a few ulps off, too close for
    // the rounded evaluation to tell.
    const std::vector<std::pair<std::vector<Point>, std::string>> cases{
        {{{0, 0}, {1e200, 0}, {1e200, 1e200}, {0, 1e200}}, "no area"},
        {{{0, 0}, {1e-200, 0}, {1e-200, 1e-200}, {0, 1e-200}}, "no area"},
        {scaled(latticeStars()[0], 0.01, 0.0), "too close to degenerate"},
        {scaled(latticeStars()[1], 1e6, 1234.57), "too close to degenerate"},
    };
    for (const auto& [outline, refusal] : cases) {
        SCOPED_TRACE(std::to_string(outline.size()) + " points, " + refusal);
        CapturedLog log;
        EXPECT_TRUE(triangulateWith(PredicateArithmetic::Plain, outline).empty());
        // Checked before the adaptive run, so the single line must come from the plain one.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(refusal), std::string::npos) << log.lines[0];
        EXPECT_EQ(triangulateWith(PredicateArithmetic::Adaptive, outline).size(), outline.size() - 2);
    }
}

TEST(Triangulate, DefaultSinkWritesToStandardError)
{
    // Works only while no CapturedLog is alive, since the message has to reach the default sink.
    testing::internal::CaptureStderr();
    // A non-fatal check, so that the capture is still ended by the next line if it fails.
    EXPECT_TRUE(triangulate(std::vector<Point>{{0, 0}, {1, 1}}).empty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("zrtri: outline has 2 distinct points"), std::string::npos) << err;
}

} // namespace
} // namespace zrtri
