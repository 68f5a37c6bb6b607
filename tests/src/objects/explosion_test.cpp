/*
 * Checks where an explosion appears, how it shakes the camera and how it rises. The position
 * depends on std::rand, so the tests either predict the draws from a fixed seed or use spreads of
 * 1, which leave no randomness.
 */
#include "objects/explosion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "map/map.h"

namespace {

// The offset draws: the first from the runtime generator decides y, the second x.
struct Draws {
    int first;
    int second;
};
// Seeds again after reading the two values, so the code under test draws the same pair. Nothing
// else may call std::rand in between.
Draws drawsAfterSeed(unsigned seed) {
    std::srand(seed);
    Draws d{};
    d.first = std::rand();
    d.second = std::rand();
    std::srand(seed);
    return d;
}

TEST(ExplosionTest, PlacedByTheTwoDrawsModuloTheSpreadsShakingTheCamera) {
    // A spread of 10.9 divides by 10, so x is offset by -32 to -23; 1e30 is held to the largest
    // 32-bit integer.
    struct Case {
        double spreadX, spreadY;
        int wholeX, wholeY; // the divisors used
    };
    // Spreads are whole numbers; one below 1 counts as 1 instead of dividing by zero.
    for (const Case c : {Case{1, 1, 1, 1}, Case{100, 7, 100, 7}, Case{10.9, 3.5, 10, 3}, Case{0, -4, 1, 1},
                         Case{0.5, 1e30, 1, 2147483647}}) {
        SCOPED_TRACE(testing::Message() << c.spreadX << " " << c.spreadY);
        const Draws d = drawsAfterSeed(77);
        Map level;
        Explosion blast(500.0f, 300.0f, c.spreadX, c.spreadY, &level);
        EXPECT_EQ(blast.x, 500.0f + static_cast<float>(d.second % c.wholeX - 32));
        EXPECT_EQ(blast.y, 300.0f + static_cast<float>(d.first % c.wholeY - 32));
        EXPECT_EQ(blast.width, 64.0f);
        EXPECT_EQ(blast.height, 64.0f);
        EXPECT_EQ(blast.frames, 3);
        EXPECT_EQ(level.camera.shakeAmplitude, 5.0);
        EXPECT_EQ(level.camera.shakeFrames, 30.0);
    }
}

TEST(ExplosionTest, SpreadsOfOneCentreItOnThePointAndItRises3UnitsAStep) {
    Map level;
    // Any number modulo 1 is 0, leaving the fixed -32: 100 - 32 = 68, which centres the 64-unit
    // box on 100. Ten steps then give 68 - 30 = 38.
    Explosion blast(100.0f, 100.0f, 1, 1, &level);
    EXPECT_EQ(blast.x, 68.0f);
    EXPECT_EQ(blast.y, 68.0f);
    for (int i = 0; i < 10; ++i) {
        blast.step();
    }
    EXPECT_EQ(blast.y, 38.0f);
    EXPECT_EQ(blast.x, 68.0f);
    EXPECT_FALSE(blast.removeFlag) << "whoever adds one removes it";
}

} // namespace
