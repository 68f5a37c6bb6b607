/*
 * Improves a triangulation in place by swapping the shared edge of neighbouring triangles that
 * fail the in-circle test. It first builds a neighbour table by sorting edge keys, then works
 * through a stack of inner edges; each flip rewrites two triangles, repairs the links around them
 * and queues their outer edges again. Input triangles must be counter-clockwise, because the two
 * sides of a shared edge are matched as running in opposite directions.
 */
#include "delaunay_flipper.h"

#include "predicates.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zrtri {
namespace {

constexpr int kNone = -1;

// Gives both directions of an edge the same key, so the two sides of an inner edge sort next to
// each other: 2-5 and 5-2 both become (5 << 32) | 2.
std::uint64_t edgeKey(int a, int b)
{
    const auto low = static_cast<std::uint64_t>(std::min(a, b));
    const auto high = static_cast<std::uint64_t>(std::max(a, b));
    return (high << 32) | low;
}

} // namespace

void flipToDelaunay(const std::vector<Point>& points, std::vector<IndexTriangle>& triangles)
{
    const std::size_t count = triangles.size();
    // neighbours[t][k]: the triangle across the edge from corner k to corner k + 1 of t.
    std::vector<std::array<int, 3>> neighbours(count, {kNone, kNone, kNone});
    {
        std::vector<std::pair<std::uint64_t, int>> edges;
        edges.reserve(count * 3);
        for (std::size_t t = 0; t < count; ++t) {
            for (int k = 0; k < 3; ++k) {
                // Triangle and corner are packed as t * 3 + k: 7 is triangle 2, corner 1, unpacked
                // below with / 3 and % 3.
                edges.emplace_back(edgeKey(triangles[t][static_cast<std::size_t>(k)], triangles[t][static_cast<std::size_t>((k + 1) % 3)]),
                                   static_cast<int>(t * 3) + k);
            }
        }
        std::sort(edges.begin(), edges.end());
        for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
            if (edges[i].first == edges[i + 1].first) {
                const int l = edges[i].second;
                const int r = edges[i + 1].second;
                neighbours[static_cast<std::size_t>(l / 3)][static_cast<std::size_t>(l % 3)] = r / 3;
                neighbours[static_cast<std::size_t>(r / 3)][static_cast<std::size_t>(r % 3)] = l / 3;
                ++i;
            }
        }
    }

    const auto point = [&](int i) -> const Point& { return points[static_cast<std::size_t>(i)]; };
    const auto corner = [&](int t, int k) { return triangles[static_cast<std::size_t>(t)][static_cast<std::size_t>(k % 3)]; };
    // Index k of the edge of t that runs from a to b, or -1.
    const auto edgeIndex = [&](int t, int a, int b) {
        for (int k = 0; k < 3; ++k) {
            if (corner(t, k) == a && corner(t, k + 1) == b) {
                return k;
            }
        }
        return kNone;
    };
    // Points edge a -> b of t at `to` if it still points at `from`; an outline edge has no
    // triangle there to update.
    const auto relink = [&](int t, int a, int b, int from, int to) {
        if (t == kNone) {
            return;
        }
        const int k = edgeIndex(t, a, b);
        if (k != kNone && neighbours[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] == from) {
            neighbours[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] = to;
        }
    };

    std::vector<std::pair<int, int>> pending;
    for (std::size_t t = 0; t < count; ++t) {
        for (int k = 0; k < 3; ++k) {
            // Queues an inner edge once, from its lower-numbered triangle. Outline edges drop out
            // because kNone is below every index.
            if (neighbours[t][static_cast<std::size_t>(k)] > static_cast<int>(t)) {
                pending.emplace_back(static_cast<int>(t), k);
            }
        }
    }

    // Lawson's flips end after O(n^2) flips in exact arithmetic; the cap only guards against
    // rounding making two flips undo each other forever.
    const std::size_t maxFlips = 10 * (count + 1) * (count + 1) + 1000;
    std::size_t flips = 0;
    while (!pending.empty() && flips < maxFlips) {
        const auto [t, k] = pending.back();
        pending.pop_back();
        // Earlier flips may have changed what edge k of t is, so neighbour and corners are read
        // afresh rather than stored in the stack.
        const int u = neighbours[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
        if (u == kNone) {
            continue;
        }
        // t = (a, b, c) with the shared edge b -> c; u = (c, b, d) across it.
        const int b = corner(t, k);
        const int c = corner(t, k + 1);
        const int a = corner(t, k + 2);
        const int m = edgeIndex(u, c, b);
        if (m == kNone) {
            continue;
        }
        const int d = corner(u, m + 2);
        // A zero in-circle result keeps the present edge, or co-circular points could flip back
        // and forth. The orientation tests reject a flip that would leave a flat or clockwise
        // triangle.
        if (inCircle(point(a), point(b), point(c), point(d)) <= 0 ||
            orientation(point(a), point(b), point(d)) <= 0 || orientation(point(a), point(d), point(c)) <= 0) {
            continue;
        }
        // The outer neighbours must be read before the triangles and their links are overwritten.
        const int nCA = neighbours[static_cast<std::size_t>(t)][static_cast<std::size_t>((k + 1) % 3)];
        const int nAB = neighbours[static_cast<std::size_t>(t)][static_cast<std::size_t>((k + 2) % 3)];
        const int nBD = neighbours[static_cast<std::size_t>(u)][static_cast<std::size_t>((m + 1) % 3)];
        const int nDC = neighbours[static_cast<std::size_t>(u)][static_cast<std::size_t>((m + 2) % 3)];

        // t becomes (a, b, d), u becomes (a, d, c); the new edge is a-d.
        triangles[static_cast<std::size_t>(t)] = {a, b, d};
        neighbours[static_cast<std::size_t>(t)] = {nAB, nBD, u};
        triangles[static_cast<std::size_t>(u)] = {a, d, c};
        neighbours[static_cast<std::size_t>(u)] = {t, nDC, nCA};
        // Edge ab stays with t and dc with u, so only the neighbours across bd and ca need their
        // back links changed.
        relink(nBD, d, b, u, t);
        relink(nCA, a, c, t, u);
        ++flips;

        // The outer edges ab, bd, dc and ca now face a different corner and need testing again;
        // the new edge a-d does not.
        pending.emplace_back(t, 0);
        pending.emplace_back(t, 1);
        pending.emplace_back(u, 1);
        pending.emplace_back(u, 2);
    }
}

} // namespace zrtri
