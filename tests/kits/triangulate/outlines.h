#pragma once

#include <zrtri/point.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

// Outlines shared by the tests and the benchmark.
namespace zrtri::test {

// The game's roughened ground block outline: bottom edge right to left in steps of 256, then
// the top edge left to right, each point's height drawn from a Mersenne Twister.
inline std::vector<Point> groundOutline(std::uint32_t seed, int w, int h)
{
    std::mt19937 random(seed);
    const auto k = [&] {
        const auto value = static_cast<std::int32_t>(random());
        return static_cast<int>(std::llabs(static_cast<long long>(value)) % 2047 % 50);
    };
    std::vector<Point> points;
    points.push_back({double(w), double(h + 50 - 2 * k())});
    int c = w;
    do {
        c -= std::min(c, 256);
        points.push_back({double(c), double(h + 50 - 2 * k())});
    } while (c > 0);
    int t = 50 - 2 * k();
    points.push_back({0.0, double(t)});
    int e = 0;
    do {
        t = std::clamp(50 - 2 * k(), t - 20, t + 20);
        e = (w - e > 255) ? e + 256 : w;
        points.push_back({double(e), double(t)});
    } while (e < w);
    return points;
}

// A star of n points with radii drawn between 0.3 and 1.0 times r: many reflex corners.
inline std::vector<Point> noisyStar(int n, double r, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> radius(0.3 * r, r);
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / n;
        const double length = radius(random);
        points.push_back({length * std::cos(angle), length * std::sin(angle)});
    }
    return points;
}

// A spine along y = 0 to 30 with teeth 100 deep hanging below it: 4 points a tooth, half of
// them reflex corners.
inline std::vector<Point> comb(int teeth)
{
    std::vector<Point> points{{0, 0}};
    for (int i = 0; i < teeth; ++i) {
        const double x = i * 20.0;
        points.push_back({x + 10, 0});
        points.push_back({x + 10, -100});
        points.push_back({x + 20, -100});
        points.push_back({x + 20, 0});
    }
    points.back() = {teeth * 20.0, 0};
    points.push_back({teeth * 20.0, 30});
    points.push_back({0, 30});
    return points;
}

} // namespace zrtri::test
