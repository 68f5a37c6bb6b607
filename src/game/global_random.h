#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <span>

// The program-wide generator: the creature's animation choice, the background's
// clouds and the box outlines draw from it; "Box" and "BombDoor" map elements
// reseed it.
extern std::mt19937 globalRandom;

// The standard initialisation for seed: the next draw is that seed's first output.
void seedRandom(std::uint32_t seed);

// One draw taken as a signed 32-bit integer, its absolute value modulo 2047 (0 to 2046).
std::int32_t globalRandomValue();

// globalRandomValue of the first 100 draws after seedRandom(4711).
extern const std::array<std::int32_t, 100> randomSelfTestTable;

// Seeds 4711 and compares 100 draws with the table; the first mismatch throws
// std::runtime_error "Rand funktioniert auf dieser Platform nicht :(". Afterwards
// the generator stands 100 draws into that sequence.
void checkRandom(std::span<const std::int32_t> table = randomSelfTestTable);
