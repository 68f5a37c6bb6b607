/*
 * Drives one Mersenne Twister shared by the whole program and folds its raw output into small
 * non-negative numbers. A seed fixes the sequence, but each draw by one user moves it on for the
 * others, so repeatable values depend on the order of draws too.
 */
#include "game/global_random.h"

#include <cstdlib>
#include <stdexcept>

std::mt19937 globalRandom;

void seedRandom(std::uint32_t seed) {
    globalRandom.seed(seed);
}

std::int32_t globalRandomValue() {
    // Widened first: the absolute value of INT32_MIN does not fit 32 bits.
    const auto draw = static_cast<std::int64_t>(static_cast<std::int32_t>(globalRandom()));
    // The raw output 4294967295 reads as -1 and gives 1; INT32_MIN becomes 2147483648, which
    // leaves 512.
    return static_cast<std::int32_t>(std::llabs(draw) % 2047);
}

const std::array<std::int32_t, 100> randomSelfTestTable = {
    169,  466,  328,  830,  1457, 757,  1460, 1780, 875,  935,  //
    1705, 1135, 1107, 728,  1257, 1585, 1320, 1953, 53,   537,  //
    570,  222,  1646, 1532, 713,  1016, 1708, 193,  1105, 1738, //
    1487, 1378, 1201, 1954, 1836, 571,  807,  908,  1765, 1839, //
    1950, 1274, 1683, 1389, 553,  2028, 386,  310,  1593, 267,  //
    240,  528,  860,  904,  1765, 1195, 202,  872,  86,   236,  //
    1689, 909,  739,  1346, 762,  491,  1955, 1038, 1451, 294,  //
    1303, 0,    1423, 1830, 905,  1525, 1391, 1024, 1655, 1641, //
    1070, 1541, 789,  798,  1149, 238,  1862, 1057, 1218, 1806, //
    1213, 1886, 1621, 686,  1326, 167,  996,  1426, 1630, 1842, //
};

void checkRandom(std::span<const std::int32_t> table) {
    seedRandom(4711);
    for (const std::int32_t expected : table) {
        if (globalRandomValue() != expected) {
            throw std::runtime_error("Rand funktioniert auf dieser Platform nicht :(");
        }
    }
}
