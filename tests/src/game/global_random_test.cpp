/*
 * Checks the shared Mersenne Twister generator: its self-test table, the self-test and the step
 * from a raw draw to a game value. The generator is global and keeps its state between tests, so
 * tests that depend on that state set it first, by self-test, reseed or forced state.
 */
#include "game/global_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Inverts y = x ^ (x >> shift). The top shift bits of y already equal those of x, and each pass
// settles shift more: for 11, 11 bits become 22, then all 32.
std::uint32_t unshiftRight(std::uint32_t y, int shift) {
    std::uint32_t x = y;
    for (int i = 0; i < 32; i += shift) {
        x = y ^ (x >> shift);
    }
    return x;
}

// Inverts y = x ^ ((x << shift) & mask) in the same way, settling bits from the low end upwards.
std::uint32_t unshiftLeft(std::uint32_t y, int shift, std::uint32_t mask) {
    std::uint32_t x = y;
    for (int i = 0; i < 32; i += shift) {
        x = y ^ ((x << shift) & mask);
    }
    return x;
}

// Makes the generator's next output exactly `output`: a state word whose
// tempering gives it, at the position that is drawn next.
void forceNextOutput(std::uint32_t output) {
    // Tempering applies the shifts 11, 7, 15 and 18 in that order, so they are undone last to
    // first.
    std::uint32_t word = unshiftRight(output, 18);
    word = unshiftLeft(word, 15, 0xefc60000u);
    word = unshiftLeft(word, 7, 0x9d2c5680u);
    word = unshiftRight(word, 11);
    std::ostringstream state;
    state << word;
    for (int i = 1; i < 624; ++i) {
        state << ' ' << i;
    }
    state << " 0"; // position: the first word is drawn next
    std::istringstream in(state.str());
    in >> globalRandom;
    ASSERT_FALSE(in.fail());
    // Drawing from a copy leaves the forced output for the caller.
    std::mt19937 copy = globalRandom;
    ASSERT_EQ(copy(), output);
}

TEST(GlobalRandomTest, TableFollowsTheRule) {
    const std::int32_t first[] = {169, 466, 328, 830, 1457};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(randomSelfTestTable[i], first[i]) << i;
    }
    EXPECT_EQ(randomSelfTestTable[99], 1842);

    std::mt19937 reference(4711);
    for (std::size_t i = 0; i < randomSelfTestTable.size(); ++i) {
        const auto draw = static_cast<std::int32_t>(reference());
        // The 64-bit absolute value matters for a draw of INT32_MIN, whose magnitude does not fit
        // in 32 bits.
        EXPECT_EQ(randomSelfTestTable[i], std::llabs(draw) % 2047) << i;
    }
}

TEST(GlobalRandomTest, SelfTestPassesTwiceAndReseedingReturnsToItsState) {
    checkRandom();
    checkRandom();
    const std::mt19937 afterCheck = globalRandom;
    EXPECT_EQ(afterCheck, [] {
        std::mt19937 g(4711);
        g.discard(100);
        return g;
    }());

    globalRandomValue(); // the game moves on ...
    seedRandom(4711);    // ... and a reseed with 100 draws brings it back
    for (int i = 0; i < 100; ++i) {
        globalRandomValue();
    }
    EXPECT_EQ(globalRandom, afterCheck);
}

TEST(GlobalRandomTest, SelfTestMismatchThrows) {
    std::vector<std::int32_t> table(randomSelfTestTable.begin(), randomSelfTestTable.end());
    table[57] += 1;
    try {
        checkRandom(table);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Rand funktioniert auf dieser Platform nicht :(");
    }
}

TEST(GlobalRandomTest, ValueOfEverySignedDraw) {
    const struct {
        std::uint32_t output;
        std::int32_t value;
    } cases[] = {
        {0u, 0},
        {2047u, 0},
        {2048u, 1},
        {0x7fffffffu, 2147483647 % 2047},
        {0xffffffffu, 1},           // -1
        {0x80000001u, 2147483647 % 2047},
        {0x80000000u, 512},         // INT32_MIN: 2^31 mod 2047
    };
    for (const auto& c : cases) {
        forceNextOutput(c.output);
        EXPECT_EQ(globalRandomValue(), c.value) << c.output;
    }
}

} // namespace
