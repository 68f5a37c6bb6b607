#include "presentable_size.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

using vexl::detail::presentableSize;
using vexl::detail::presentableWithin;

constexpr std::array<int, 2> software{16384, 16384};
constexpr std::array<int, 2> wide{32768, 32768};

// The software GL driver's picture of a window rounds each side up to 64
// pixels, four bytes each, and must stay under 2 GiB; no side may pass the
// largest viewport.
TEST(PresentableSize, WithinTheLargestViewportAndThePictureTheDriverCanSend) {
    struct Case {
        int width;
        int height;
        std::array<int, 2> largestViewport;
        bool presentable;
    };
    const Case cases[] = {
        {3840, 2160, software, true},   {7680, 4320, software, true},  {16384, 16384, software, true},
        {16385, 100, software, false},  {100, 16385, software, false}, {32767, 32767, software, false},
        {23160, 23160, wide, true},     {32767, 100, wide, true},
        // 23170 squared is just under 2 GiB, but its tiles reach 23232.
        {23170, 23170, wide, false},    {32767, 32767, wide, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(presentableSize(c.width, c.height, c.largestViewport), c.presentable)
            << c.width << "x" << c.height << " with a largest viewport of " << c.largestViewport[0];
    }
}

// A size asked beyond the bound is cut to the largest presentable one, each
// side to the viewport first, then the height to the picture; one within it
// stays as asked.
TEST(PresentableSize, ASizeBeyondTheBoundIsCutToIt) {
    struct Case {
        std::pair<int, int> asked;
        std::array<int, 2> largestViewport;
        std::pair<int, int> within;
    };
    const Case cases[] = {
        {{1920, 1080}, software, {1920, 1080}},   {{16384, 16384}, software, {16384, 16384}},
        {{32767, 32767}, software, {16384, 16384}}, {{16385, 16}, software, {16384, 16}},
        {{0, 0}, software, {1, 1}},                 {{23160, 23160}, wide, {23160, 23160}},
        // The tiles of 32767 are 32768 wide: 2^31 - 1 bytes hold 16383 rows, 16320 in whole tiles.
        {{32767, 32767}, wide, {32767, 16320}},     {{23170, 23170}, wide, {23170, 23104}},
    };
    for (const auto& c : cases) {
        const auto within = presentableWithin(c.asked.first, c.asked.second, c.largestViewport);
        EXPECT_EQ(within, c.within) << c.asked.first << "x" << c.asked.second << " with a largest viewport of "
                                    << c.largestViewport[0];
        EXPECT_TRUE(presentableSize(within.first, within.second, c.largestViewport));
    }
}

} // namespace
